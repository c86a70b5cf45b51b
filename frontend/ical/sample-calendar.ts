// Calendar files shaped like real exports, of any size: read by the calendar-file worker as it
// starts, and by the benchmark and the cross-check.

function fold(line: string): string {
	const parts: string[] = [];
	for (let i = 0; i < line.length; i += 74) parts.push(line.slice(i, i + 74));
	return parts.join('\r\n ');
}

const pad = (n: number) => String(n).padStart(2, '0');

export function generateCalendar(events: number): string {
	const lines = [
		'BEGIN:VCALENDAR',
		'VERSION:2.0',
		'PRODID:-//Zelbora//Muestra//ES',
		'BEGIN:VTIMEZONE',
		'TZID:America/Santiago',
		'BEGIN:STANDARD',
		'DTSTART:19700405T000000',
		'TZOFFSETFROM:-0300',
		'TZOFFSETTO:-0400',
		'RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU',
		'END:STANDARD',
		'END:VTIMEZONE'
	];
	for (let i = 0; i < events; i++) {
		const month = pad((i % 12) + 1);
		const day = pad((i % 28) + 1);
		const hour = pad(8 + (i % 10));
		lines.push('BEGIN:VEVENT', `UID:evento-${i}@zelbora.test`, `DTSTAMP:20260101T120000Z`, `SUMMARY:Clase ${i} de cálculo\\, sección ${i % 7}`);
		switch (i % 4) {
			case 0:
				lines.push(`DTSTART;TZID=America/Santiago:2026${month}${day}T${hour}3000`, `DTEND;TZID=America/Santiago:2026${month}${day}T${hour}5000`, 'RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20261231T235959Z');
				break;
			case 1:
				lines.push(`DTSTART;VALUE=DATE:2026${month}${day}`, `DTEND;VALUE=DATE:2026${month}${pad((i % 28) + 2)}`);
				break;
			case 2:
				lines.push(`DTSTART:2026${month}${day}T${hour}0000Z`, `DTEND:2026${month}${day}T${hour}4500Z`);
				break;
			default:
				lines.push(`DTSTART;TZID=America/Santiago:2026${month}${day}T${hour}0000`, `DTEND;TZID=America/Santiago:2026${month}${day}T${hour}3000`, 'RRULE:FREQ=WEEKLY;COUNT=10', `EXDATE;TZID=America/Santiago:2026${month}${day}T${hour}0000`);
		}
		lines.push(fold(`DESCRIPTION:Semana ${i}: ${'lectura obligatoria del capítulo y ejercicios propuestos; '.repeat(3)}`), `LOCATION:Sala ${i % 30}`);
		if (i % 5 === 0) lines.push('BEGIN:VALARM', 'ACTION:DISPLAY', 'TRIGGER:-PT15M', 'END:VALARM');
		lines.push('END:VEVENT');
	}
	lines.push('END:VCALENDAR', '');
	return lines.join('\r\n');
}
