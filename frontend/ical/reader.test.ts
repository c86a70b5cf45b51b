import { describe, expect, it } from 'vitest';
import { ICalComponent, ICalProperty, VEvent } from './model';
import { parseICalendar } from './reader';

const calendar = (...lines: string[]) => parseICalendar(['BEGIN:VCALENDAR', ...lines, 'END:VCALENDAR'].join('\r\n'));
const event = (...lines: string[]) => calendar('BEGIN:VEVENT', ...lines, 'END:VEVENT').events[0];

describe('content lines', () => {
	it('unfolds one blank after a break, keeping a second one', () => {
		const e = event('DESCRIPTION:uno', ' dos', '\ttres', '  cuatro');
		expect(e.description).toBe('unodostres cuatro');
	});

	it('reads names and parameters upper-case and resolves escapes', () => {
		const summary = event('summary;language=es:\\,Lab').getProperty('SUMMARY')!;
		expect(summary.value).toBe(',Lab');
		expect(summary.params.get('LANGUAGE')).toBe('es');
	});

	it('takes quoted parameter values exactly and starts the value after the colon that follows them', () => {
		const attendee = event('ATTENDEE;MEMBER="mailto:a@x.cl","mailto:b@x.cl":mailto:c@x.cl').getProperty('ATTENDEE')!;
		expect(attendee.params.get('MEMBER')).toBe('mailto:a@x.cl,mailto:b@x.cl');
		expect(attendee.value).toBe('mailto:c@x.cl');
	});

	it.each([
		['X-A;P:v', '', 'v'],
		['X-A;P=:v', '', 'v'],
		['X-A;P= uno , dos :v', 'uno,dos', 'v'],
		['X-A;P="q"resto:v', 'q', 'resto:v'],
		['X-A;;=x:v', undefined, 'v'],
		['X-A;P=1;P=2:v', '2', 'v'],
		['X-A;P=1', '1', ''],
		['X-A', undefined, ''],
		['X-A: con blancos ', undefined, ' con blancos ']
	])('%s', (line, param, value) => {
		const property = event(line).getProperty('X-A')!;
		expect(property.params.get('P')).toBe(param);
		expect(property.rawValue).toBe(value);
	});

	it('drops lines without a name and lines of blanks', () => {
		const e = event(':sin nombre', '   ', ';P=1:x', 'UID:1');
		expect(e.properties.map((p) => p.name)).toEqual(['UID']);
	});
});

describe('typed values', () => {
	it.each([
		['DTSTART;TZID=America/Santiago:20260302T083000', { type: 'date-time', year: 2026, month: 3, day: 2, hour: 8, minute: 30, second: 0, utc: false, tzid: 'America/Santiago' }],
		['DTSTART:20260315T130000Z', { type: 'date-time', year: 2026, month: 3, day: 15, hour: 13, minute: 0, second: 0, utc: true }],
		['DTSTART;VALUE=DATE:20260315', { type: 'date', year: 2026, month: 3, day: 15 }],
		['DTSTART:20260315', { type: 'date', year: 2026, month: 3, day: 15 }],
		['X-T;VALUE=TIME:083000Z', { type: 'time', hour: 8, minute: 30, second: 0, utc: true }],
		['TZOFFSETFROM:-0300', { type: 'utc-offset', sign: '-', hours: 3, minutes: 0 }],
		['TZOFFSETTO:+053045', { type: 'utc-offset', sign: '+', hours: 5, minutes: 30, seconds: 45 }],
		['TRIGGER:-P0DT0H15M0S', { type: 'duration', negative: true, days: 0, hours: 0, minutes: 15, seconds: 0 }],
		['DURATION:P2W', { type: 'duration', negative: false, weeks: 2 }],
		['DURATION:PT1H', { type: 'duration', negative: false, hours: 1 }],
		['DURATION:15M', { type: 'duration', negative: false, days: 0 }],
		['GEO:-33.45;-70.66', { type: 'geo', latitude: -33.45, longitude: -70.66 }],
		['GEO:12.5', { type: 'geo', latitude: 12.5, longitude: 0 }],
		['PRIORITY: 5 prioridad', 5],
		['PRIORITY:alta', NaN],
		['X-B;VALUE=BOOLEAN: true ', true],
		['X-F;VALUE=FLOAT:-2.75e3', -2.75],
		['URL: https://x.cl/a ', 'https://x.cl/a'],
		['X-BIN;VALUE=BINARY:aG9sYQ==', { type: 'binary', data: new Uint8Array([104, 111, 108, 97]) }],
		['DESCRIPTION:a\\\\nb\\Nc\\;d\\xe\\', 'a\\nb\nc;d\\xe\\'],
		['SUMMARY:\\x\\,\\\\\\,', '\\x,\\,']
	])('%s', (line, value) => {
		const name = line.split(/[;:]/)[0];
		expect(event(line).getProperty(name)!.value).toEqual(value);
	});

	it('keeps the text of a value that does not decode', () => {
		const e = event('RRULE:FREQ=FORTNIGHTLY', 'FREEBUSY:20260101T100000Z', 'X-BIN;VALUE=BINARY:%%%');
		expect(e.getProperty('RRULE')!.value).toBe('FREQ=FORTNIGHTLY');
		expect(e.rrules).toEqual([]);
		expect(e.getProperty('FREEBUSY')!.value).toBe('20260101T100000Z');
		expect(e.getProperty('X-BIN')!.value).toBe('%%%');
	});

	it('reads a recurrence rule', () => {
		const [rule] = event('RRULE:FREQ=WEEKLY;BYDAY=MO,we, 1FR,-2su,XX;UNTIL=20260630;wkst=su;BYMONTH=1,,x;COUNT=3').rrules;
		expect(rule).toEqual({
			type: 'recur',
			freq: 'WEEKLY',
			byday: [{ day: 'MO' }, { day: 'WE' }, { day: 'FR', ordwk: 1 }, { day: 'SU', ordwk: -2 }, { day: 'MO' }],
			until: { type: 'date', year: 2026, month: 6, day: 30 },
			wkst: 'SU',
			bymonth: [1, 0, NaN],
			count: 3
		});
	});

	it('splits list values at unescaped commas only', () => {
		const e = event('CATEGORIES:a\\,b,c', 'EXDATE:20260309T083000,20260316T083000');
		expect(e.categories).toEqual(['a,b', 'c']);
		expect(e.exdates.map((d) => (d as { day: number }).day)).toEqual([9, 16]);
	});
});

describe('date forms', () => {
	// Figures are read at their positions: year 0-3, month 4-5, day 6-7, then hour 9-10, minute
	// 11-12 and second 13-14 of a date-time, the T at 8 unexamined and a final "Z" marking UTC.
	// A figure not written in full digits there is NaN; the rest of the value still reads.
	const march10 = { year: 2026, month: 3, day: 10 };
	const at = (hour: number, minute: number, second: number, utc = false) => ({ type: 'date-time', ...march10, hour, minute, second, utc });
	it.each<[string, object]>([
		['DTSTART:20260310T1000', at(10, 0, NaN)],
		['DTSTART:20260310T10', at(10, NaN, NaN)],
		['DTSTART:20260310T1000Z', at(10, 0, NaN, true)],
		['DTSTART:20260310T1000000', at(10, 0, 0)],
		['DTSTART:20260310t100000', at(10, 0, 0)],
		['DTSTART:20260310 100000', at(10, 0, 0)],
		['DTSTART:20260310T100000z', at(10, 0, 0)],
		['DTSTART:20260310T1O0000', at(NaN, 0, 0)],
		['DTSTART:202603100', at(NaN, NaN, NaN)],
		['DTSTART:2026031', { type: 'date-time', year: 2026, month: 3, day: NaN, hour: NaN, minute: NaN, second: NaN, utc: false }],
		['DTSTART:2026-03-10T10:00:00', { type: 'date-time', year: 2026, month: NaN, day: NaN, hour: NaN, minute: 10, second: NaN, utc: false }],
		['DTSTART:+2026031', { type: 'date-time', year: NaN, month: 60, day: 31, hour: NaN, minute: NaN, second: NaN, utc: false }],
		['DTSTART:', { type: 'date-time', year: NaN, month: NaN, day: NaN, hour: NaN, minute: NaN, second: NaN, utc: false }],
		['DTSTART;VALUE=DATE:2026031', { type: 'date', year: 2026, month: 3, day: NaN }],
		['DTSTART;VALUE=DATE:20260310T100000', { type: 'date', ...march10 }],
		['DTSTART;VALUE=DATE:20260310', { type: 'date', ...march10 }],
		['DTSTART:20260310', { type: 'date', ...march10 }],
		['DTSTART: 20260310T100000 ', at(10, 0, 0)],
		['DTSTART:20260310T100000Z', at(10, 0, 0, true)],
		['DTSTART;TZID=America/Santiago:20260310T100000', { ...at(10, 0, 0), tzid: 'America/Santiago' }]
	])('%s', (line, value) => {
		const e = event(line);
		expect(e.getProperty('DTSTART')!.value).toEqual(value);
		expect(e.dtstart).toEqual(value);
	});

	it('reads a list, a rule or a period whose dates are malformed, with only their bad figures NaN', () => {
		const e = event('EXDATE:20260309T083000,2026031', 'RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=2026063', 'FREEBUSY:20260101T10/PT1H');
		expect(e.exdates).toEqual([
			{ type: 'date-time', year: 2026, month: 3, day: 9, hour: 8, minute: 30, second: 0, utc: false },
			{ type: 'date-time', year: 2026, month: 3, day: NaN, hour: NaN, minute: NaN, second: NaN, utc: false }
		]);
		expect(e.rrules).toEqual([{ type: 'recur', freq: 'WEEKLY', byday: [{ day: 'MO' }, { day: 'WE' }], until: { type: 'date', year: 2026, month: 6, day: NaN } }]);
		expect(e.getProperty('FREEBUSY')!.value).toEqual([{
			type: 'period',
			start: { type: 'date-time', year: 2026, month: 1, day: 1, hour: 10, minute: NaN, second: NaN, utc: false },
			end: { type: 'duration', negative: false, hours: 1 }
		}]);
	});
});

describe('the model', () => {
	it('reads both ends of a period in the property\'s time zone', () => {
		const e = event('FREEBUSY;VALUE=PERIOD;TZID=America/Santiago:20260310T100000/20260310T120000,20260311T080000/PT1H');
		const [first, second] = e.getProperty('FREEBUSY')!.list as { start: { tzid?: string }; end: { tzid?: string } }[];
		expect(first.start.tzid).toBe('America/Santiago');
		expect(first.end.tzid).toBe('America/Santiago');
		expect(second.start.tzid).toBe('America/Santiago');
	});

	it('upper-cases a property name given in code, so look-ups find it', () => {
		const e = new VEvent();
		e.addProperty(new ICalProperty('summary', new Map(), 'Cálculo'));
		expect(e.getProperty('SUMMARY')?.name).toBe('SUMMARY');
		expect(e.summary).toBe('Cálculo');
	});
});

describe('the tree', () => {
	it('takes the first calendar and ignores the rest', () => {
		const result = parseICalendar('BEGIN:VCALENDAR\nVERSION:2.0\nEND:VCALENDAR\nBEGIN:VCALENDAR\nVERSION:9\nEND:VCALENDAR');
		expect(result.version).toBe('2.0');
	});

	it('wraps top-level components in a new calendar when there is none', () => {
		const result = parseICalendar('BEGIN:VEVENT\nUID:x\nEND:VEVENT\nBEGIN:X-OTRO\nEND:X-OTRO');
		expect(result.events.map((e) => e.uid)).toEqual(['x']);
		expect(result.components.map((c) => c.type)).toEqual(['VEVENT', 'X-OTRO']);
		expect(result.properties).toEqual([]);
	});

	it('closes the innermost component on any END and keeps what stays open', () => {
		const result = parseICalendar('BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:1\nEND:VCALENDAR\nMETHOD:PUBLISH\nEND:X\nEND:X\nEND:X');
		expect(result.events[0].uid).toBe('1');
		expect(result.method).toBe('PUBLISH');
	});

	it('types known components and drops the children of the leaf ones', () => {
		const result = calendar(
			'BEGIN:VEVENT', 'UID:e', 'BEGIN:VALARM', 'ACTION:DISPLAY', 'BEGIN:X-DENTRO', 'END:X-DENTRO', 'END:VALARM', 'END:VEVENT',
			'BEGIN:VTIMEZONE', 'TZID:America/Santiago', 'BEGIN:STANDARD', 'TZOFFSETTO:-0400', 'END:STANDARD', 'END:VTIMEZONE',
			'BEGIN:X-CAJA', 'BEGIN:VEVENT', 'UID:dentro', 'END:VEVENT', 'END:X-CAJA'
		);
		const [alarm] = result.events[0].alarms;
		expect(alarm.action).toBe('DISPLAY');
		expect(alarm.components).toEqual([]);
		expect(result.getTimezone('America/Santiago')!.standardRules[0].tzoffsetto).toMatchObject({ hours: 4 });
		const box = result.getComponents('x-caja')[0];
		expect(box).toBeInstanceOf(ICalComponent);
		expect(box.components[0]).toBeInstanceOf(VEvent);
		expect(result.getByUid('e')).toBe(result.events[0]);
	});

	it('survives very deep nesting', () => {
		const depth = 200_000;
		const text = 'BEGIN:VCALENDAR\n' + 'BEGIN:X\n'.repeat(depth) + 'BEGIN:VEVENT\nUID:hondo\nEND:VEVENT\n';
		let node: ICalComponent = parseICalendar(text);
		let levels = 0;
		while (node.components.length > 0 && node.type !== 'VEVENT') {
			node = node.components[0];
			levels++;
		}
		expect(levels).toBe(depth + 1);
		expect((node as VEvent).uid).toBe('hondo');
	}, 60_000);

	it('refuses what is not text', () => {
		expect(() => parseICalendar(42 as unknown as string)).toThrow();
	});
});

describe('getters', () => {
	it('answer nothing for a value of another kind', () => {
		const e = event('DTSTAMP;VALUE=DATE:20260101', 'DTSTART;VALUE=DATE:20260101', 'SUMMARY;VALUE=INTEGER:12', 'SEQUENCE:x');
		expect(e.dtstamp).toBeUndefined();
		expect(e.dtstart).toMatchObject({ type: 'date' });
		expect(e.summary).toBeUndefined();
		expect(e.sequence).toBeNaN();
		expect(e.getValues('NADA')).toEqual([]);
		expect(e.getProperties('nada')).toEqual([]);
	});
});
