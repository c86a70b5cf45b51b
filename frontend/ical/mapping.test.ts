import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { mergeContiguousBlocks, parseIcsEvents, readCalendar, toScheduleEvent, type ImportCandidate } from './mapping';
import { parseICalendar } from './reader';
import { MAX_FILE_BYTES, readIcsBytes, readIcsFile } from './read-file';

const ics = (...events: string[][]) =>
	['BEGIN:VCALENDAR', ...events.flatMap((lines) => ['BEGIN:VEVENT', ...lines, 'END:VEVENT']), 'END:VCALENDAR'].join('\r\n');
const candidates = (...events: string[][]) => parseIcsEvents(ics(...events), 2026);
const base = { category: 'book', selected: true } as const;
const both = { includeLocation: true, includeDescription: true };

describe('parseIcsEvents', () => {
	it.each<[string, string[][], Partial<ImportCandidate>[]]>([
		[
			'a weekly class with a time zone',
			[['UID:a', 'SUMMARY:Cálculo', 'DTSTART;TZID=America/Santiago:20260302T083000', 'DTEND;TZID=America/Santiago:20260302T100000', 'RRULE:FREQ=WEEKLY;BYDAY=MO,WE']],
			[{ uid: 'a', title: 'Cálculo', daysOfWeek: [1, 3], startTime: '08:30', endTime: '10:00' }]
		],
		['weekly without BYDAY takes the start day', [['UID:a', 'DTSTART:20260305T100000', 'RRULE:FREQ=WEEKLY']], [{ uid: 'a', title: '', daysOfWeek: [4] }]],
		['a repeated BYDAY day counts once', [['UID:a', 'DTSTART:20260302T100000', 'RRULE:FREQ=WEEKLY;BYDAY=MO,WE,MO,2WE']], [{ uid: 'a', title: '', daysOfWeek: [1, 3] }]],
		['weekly with neither BYDAY nor start is skipped', [['UID:a', 'RRULE:FREQ=WEEKLY']], []],
		['a yearly event moves to this year, untimed', [['UID:a', 'DTSTART:20190520T100000', 'RRULE:FREQ=YEARLY']], [{ uid: 'a', title: '', date: '2026-05-20' }]],
		['29 February of a yearly rule falls on the 28th', [['UID:a', 'DTSTART;VALUE=DATE:20240229', 'RRULE:FREQ=YEARLY']], [{ uid: 'a', title: '', date: '2026-02-28' }]],
		['an all-day event', [['UID:a', 'DTSTART;VALUE=DATE:20260501', 'DTEND;VALUE=DATE:20260502']], [{ uid: 'a', title: '', date: '2026-05-01' }]],
		['a bare date counts as a date', [['UID:a', 'DTSTART:20260420', 'DTEND:20260420T1']], [{ uid: 'a', title: '', date: '2026-04-20' }]],
		['a time out of range counts as the date alone', [['UID:a', 'DTSTART:20260420T250000']], [{ uid: 'a', title: '', date: '2026-04-20' }]],
		['no calendar day counts as absent', [['UID:a', 'DTSTART:20261301T100000'], ['UID:b', 'DTSTART:20260230']], []],
		[
			'29 February only in leap years',
			[['UID:a', 'DTSTART:20000229'], ['UID:b', 'DTSTART:21000229'], ['UID:c', 'DTSTART:20280229'], ['UID:d', 'DTSTART:20270229']],
			[{ uid: 'a', title: '', date: '2000-02-29' }, { uid: 'c', title: '', date: '2028-02-29' }]
		],
		['one-off with a start only', [['UID:a', 'SUMMARY:Control', 'DTSTART:20260410T090000']], [{ uid: 'a', title: 'Control', date: '2026-04-10', startTime: '09:00' }]],
		['no UID is not listed', [['SUMMARY:x', 'DTSTART:20260410T090000'], ['UID:', 'DTSTART:20260410T090000']], []],
		['location and notes are kept', [['UID:a', 'DTSTART:20260410T090000', 'LOCATION:Sala 1', 'DESCRIPTION:Traer guía']], [{ uid: 'a', title: '', date: '2026-04-10', startTime: '09:00', location: 'Sala 1', description: 'Traer guía' }]]
	])('%s', (_, events, expected) => {
		expect(candidates(...events)).toEqual(expected.map((c) => ({ ...base, ...c })));
	});

	it('moves UTC times to the local zone, date included', () => {
		// Vitest runs in America/Santiago: three hours behind UTC in March 2026, four from 5 April.
		expect(candidates(['UID:a', 'DTSTART:20260315T130000Z', 'DTEND:20260316T023000Z'])).toEqual([
			{ ...base, uid: 'a', title: '', date: '2026-03-15', startTime: '10:00', endTime: '23:30' }
		]);
		expect(candidates(['UID:a', 'DTSTART:20260316T013000Z'])[0]).toMatchObject({ date: '2026-03-15', startTime: '22:30' });
		expect(candidates(['UID:a', 'DTSTART:20260415T130000Z'])[0]).toMatchObject({ date: '2026-04-15', startTime: '09:00' });
	});

	it('lets a moved occurrence give way to its master', () => {
		const weekly = ['UID:c', 'DTSTART:20260303T143000', 'DTEND:20260303T161000', 'RRULE:FREQ=WEEKLY;BYDAY=TU'];
		const moved = ['UID:c', 'RECURRENCE-ID:20260310T143000', 'DTSTART:20260312T100000', 'DTEND:20260312T114000'];
		expect(candidates(weekly, moved)).toEqual([{ ...base, uid: 'c', title: '', daysOfWeek: [2], startTime: '14:30', endTime: '16:10' }]);
		expect(candidates(moved, weekly)).toHaveLength(1);
		// Without its master the occurrence is listed.
		expect(candidates(moved)).toEqual([{ ...base, uid: 'c', title: '', date: '2026-03-12', startTime: '10:00', endTime: '11:40' }]);
	});

	it('lists candidates that share a UID once, the later one in the earlier place', () => {
		const result = candidates(['UID:x', 'SUMMARY:uno', 'DTSTART:20260401T080000'], ['UID:y', 'DTSTART:20260402'], ['UID:x', 'SUMMARY:dos', 'DTSTART:20260403T080000']);
		expect(result.map((c) => [c.uid, c.title])).toEqual([['x', 'dos'], ['y', '']]);
	});
});

describe('mergeContiguousBlocks', () => {
	const weekly = (uid: string, days: number[], startTime?: string, endTime?: string, title = 'Álgebra'): ImportCandidate => ({
		...base,
		uid,
		title,
		daysOfWeek: days,
		...(startTime ? { startTime } : {}),
		...(endTime ? { endTime } : {})
	});

	it.each<[string, ImportCandidate[], [string, string | undefined, string | undefined][]]>([
		['back to back blocks join', [weekly('a', [1], '08:30', '09:50'), weekly('b', [1], '09:50', '11:10')], [['a', '08:30', '11:10']]],
		['a gap keeps them apart', [weekly('a', [1], '08:30', '09:50'), weekly('b', [1], '10:00', '11:20')], [['a', '08:30', '09:50'], ['b', '10:00', '11:20']]],
		['order by start first', [weekly('b', [1], '09:50', '11:10'), weekly('a', [1], '08:30', '09:50')], [['a', '08:30', '11:10']]],
		['same first weekday merges', [weekly('a', [1, 3], '08:30', '09:50'), weekly('b', [1], '09:50', '11:10')], [['a', '08:30', '11:10']]],
		['untimed stays apart', [weekly('a', [1]), weekly('b', [1], '08:30', '09:50')], [['a', undefined, undefined], ['b', '08:30', '09:50']]],
		['overlap stays apart', [weekly('a', [1], '08:30', '10:00'), weekly('b', [1], '09:00', '11:00')], [['a', '08:30', '10:00'], ['b', '09:00', '11:00']]],
		['other titles stay apart', [weekly('a', [1], '08:30', '09:50'), weekly('b', [1], '09:50', '11:10', 'Física')], [['a', '08:30', '09:50'], ['b', '09:50', '11:10']]],
		[
			'a title and a place that read alike once joined stay apart',
			[weekly('a', [1], '08:30', '09:50', 'Física|Sala 2'), { ...weekly('b', [1], '09:50', '11:10', 'Física'), location: 'Sala 2|' }],
			[['a', '08:30', '09:50'], ['b', '09:50', '11:10']]
		],
		[
			'fields that read alike joined by any one character stay apart',
			[
				{ ...weekly('a', [1], '08:30', '09:50', 'Física\u0000Sala 2'), description: 'x' },
				{ ...weekly('b', [1], '09:50', '11:10', 'Física'), location: 'Sala 2', description: 'x' },
				{ ...weekly('c', [1], '11:10', '12:30', 'Física'), location: '6:Sala 2', description: 'x' }
			],
			[['a', '08:30', '09:50'], ['b', '09:50', '11:10'], ['c', '11:10', '12:30']]
		]
	])('%s', (_, input, expected) => {
		const merged = mergeContiguousBlocks(input);
		expect(merged.map((c) => [c.uid, c.startTime, c.endTime])).toEqual(expected);
		expect(merged.find((c) => c.uid === 'a')?.daysOfWeek).toEqual(input.find((c) => c.uid === 'a')!.daysOfWeek);
	});

	it('replaces an earlier untimed candidate of the same UID in its place', () => {
		const merged = mergeContiguousBlocks([weekly('u', [1], undefined, undefined, 'uno'), weekly('v', [2]), weekly('u', [3], undefined, undefined, 'dos')]);
		expect(merged.map((c) => [c.uid, c.title])).toEqual([['u', 'dos'], ['v', 'Álgebra']]);
	});
});

describe('toScheduleEvent', () => {
	const candidate: ImportCandidate = { ...base, uid: 'ev 1', title: 'Taller', date: '2026-05-04', startTime: '10:00', location: 'Sala 2', description: 'Llevar notebook' };

	it.each([
		[both, 'Sala 2\nLlevar notebook'],
		[{ includeLocation: false, includeDescription: true }, 'Llevar notebook'],
		[{ includeLocation: true, includeDescription: false }, 'Sala 2'],
		[{ includeLocation: false, includeDescription: false }, undefined]
	])('%o', (options, description) => {
		const event = toScheduleEvent(candidate, options);
		expect(event).toEqual({ id: 'ev 1', title: 'Taller', category: 'book', date: '2026-05-04', startTime: '10:00', ...(description ? { description } : {}) });
	});

	it('cuts the description at 500 units without splitting a character', () => {
		const plain = toScheduleEvent({ ...candidate, location: undefined, description: 'a'.repeat(600) }, both);
		expect(plain.description).toHaveLength(500);
		const emoji = toScheduleEvent({ ...candidate, location: undefined, description: 'a'.repeat(499) + '😀' + 'b' }, both);
		expect(emoji.description).toBe('a'.repeat(499));
	});

	it('keeps an empty title and copies weekdays', () => {
		const event = toScheduleEvent({ ...base, uid: 'w', title: '', daysOfWeek: [1, 2] }, both);
		expect(event).toEqual({ id: 'w', title: '', category: 'book', daysOfWeek: [1, 2] });
	});

	it('gives an event with an empty or missing SUMMARY the empty title', () => {
		for (const summary of [['SUMMARY:'], []]) {
			const [found] = candidates(['UID:s', ...summary, 'DTSTART;VALUE=DATE:20260310']);
			expect(toScheduleEvent(found, both).title).toBe('');
		}
	});

	it.each([
		['a'.repeat(600), 'a'.repeat(500)],
		['a'.repeat(499) + '😀' + 'b', 'a'.repeat(499)],
		['a'.repeat(498) + '😀' + 'b', 'a'.repeat(498) + '😀'],
		['Cálculo', 'Cálculo']
	])('cuts a title as it cuts a description (%#)', (title, kept) => {
		expect(toScheduleEvent({ ...candidate, title }, both).title).toBe(kept);
	});
});

describe('malformed dates', () => {
	// Each value is read by position; an event is left out only when no day reads, a time only
	// when its hour or minute does not.
	const control = (...lines: string[]) => candidates(['UID:d', 'SUMMARY:Control', ...lines]);
	it.each<[string, string[], Partial<ImportCandidate>[]]>([
		['a start without seconds', ['DTSTART:20260410T1000', 'DTEND:20260410T1130'], [{ date: '2026-04-10', startTime: '10:00', endTime: '11:30' }]],
		['a UTC start without seconds', ['DTSTART:20260410T1400Z'], [{ date: '2026-04-10', startTime: '10:00' }]],
		['a start with a stray character after the seconds', ['DTSTART:20260410T100000X'], [{ date: '2026-04-10', startTime: '10:00' }]],
		['a start whose minute does not read keeps its date', ['DTSTART:20260310T10'], [{ date: '2026-03-10' }]],
		['a start whose time does not read keeps its date', ['DTSTART:20260310Tdiez'], [{ date: '2026-03-10' }]],
		['an end that does not read gives no end time', ['DTSTART:20260310T090000', 'DTEND:20260310T10'], [{ date: '2026-03-10', startTime: '09:00' }]],
		['a date written with a time', ['DTSTART;VALUE=DATE:20260310T100000'], [{ date: '2026-03-10' }]],
		[
			'a weekly class with a cut UNTIL stays weekly',
			['DTSTART:20260302T083000', 'DTEND:20260302T100000', 'RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=2026063'],
			[{ daysOfWeek: [1, 3], startTime: '08:30', endTime: '10:00' }]
		],
		[
			'a weekly class with an UNTIL of words stays weekly',
			['DTSTART:20260302T0830', 'DTEND:20260302T1000', 'RRULE:FREQ=WEEKLY;UNTIL=fin-de-semestre'],
			[{ daysOfWeek: [1], startTime: '08:30', endTime: '10:00' }]
		],
		['a yearly rule with a bad UNTIL stays yearly', ['DTSTART:20190520T100000', 'RRULE:FREQ=YEARLY;UNTIL=x'], [{ date: '2026-05-20' }]],
		['a cut date', ['DTSTART:2026031'], []],
		['a date with dashes', ['DTSTART:2026-03-10T10:00:00'], []],
		['a cut date marked as a date', ['DTSTART;VALUE=DATE:2026031'], []],
		['an empty start', ['DTSTART:'], []]
	])('%s', (_, lines, expected) => {
		expect(control(...lines)).toEqual(expected.map((c) => ({ ...base, uid: 'd', title: 'Control', ...c })));
	});

	it('counts the events it leaves out, by reason', () => {
		const text = ics(
			['SUMMARY:sin uid', 'DTSTART:20260410T100000'],
			['UID:', 'DTSTART:20260410T100000'],
			['UID:a', 'DTSTART:2026041'],
			['UID:b', 'SUMMARY:sin fecha'],
			['UID:c', 'RRULE:FREQ=WEEKLY'],
			['UID:d', 'DTSTART:20260410T1000'],
			['UID:e', 'DTSTART:20260411T100000', 'RRULE:FREQ=WEEKLY;UNTIL=2026']
		);
		const { candidates: listed, skipped } = readCalendar(parseICalendar(text), 2026);
		expect(listed.map((c) => c.uid)).toEqual(['d', 'e']);
		expect(skipped).toEqual({ noUid: 2, noDate: 3 });
	});

	it('lists the 12 events of a hostile export that still give a day, and counts the 2 that do not', () => {
		const result = readIcsBytes(new Uint8Array(readFileSync(new URL('./fixtures/malformed-dates.ics', import.meta.url))), 2026);
		const listed = 'candidates' in result ? result.candidates : [];
		expect(listed.map((c) => [c.uid.split('@')[0], c.daysOfWeek ?? c.date, c.startTime, c.endTime])).toEqual([
			['ok-1', [1, 3], '08:30', '10:00'],
			['ok-2', '2026-04-15', undefined, undefined],
			['sin-segundos', [2], '10:00', '11:30'],
			['until-cortado', [3], '14:30', '16:10'],
			['until-texto', [4], '08:00', '09:30'],
			['until-con-guiones', [5], '12:00', '13:30'],
			['utc-sin-segundos', '2026-04-10', '10:00', '11:30'],
			['minuto-roto', '2026-04-11', undefined, undefined],
			['hora-texto', '2026-04-12', undefined, undefined],
			['fecha-con-hora', '2026-05-01', undefined, undefined],
			['sobra-al-final', '2026-04-13', '17:00', '18:30'],
			['fin-roto', '2026-04-14', '09:00', undefined]
		]);
		expect(result.skipped).toEqual({ noUid: 0, noDate: 2 });
	});
});

describe('readIcsFile', () => {
	const file = (name: string, text: string) => {
		const bytes = new TextEncoder().encode(text);
		return { name, size: bytes.length, content: () => bytes };
	};

	it.each([
		['horario.ICS', ics(['UID:a', 'DTSTART:20260401']), { error: 'El archivo debe ser .ics' }],
		['horario.ics.txt', ics(['UID:a', 'DTSTART:20260401']), { error: 'El archivo debe ser .ics' }],
		['vacio.ics', ics(['SUMMARY:sin uid', 'DTSTART:20260401']), { error: 'No se encontraron eventos en el archivo', skipped: { noUid: 1, noDate: 0 } }],
		['sin-fechas.ics', ics(['UID:a', 'DTSTART:2026-04-01'], ['UID:b']), { error: 'No se encontraron eventos en el archivo', skipped: { noUid: 0, noDate: 2 } }],
		['nada.ics', 'no es un calendario', { error: 'No se encontraron eventos en el archivo', skipped: { noUid: 0, noDate: 0 } }]
	])('%s', async (name, text, expected) => {
		expect(await readIcsFile(file(name, text), 2026)).toEqual(expected);
	});

	it('does not read a file over the size cap', async () => {
		let read = false;
		const huge = { name: 'grande.ics', size: MAX_FILE_BYTES + 1, content: () => ((read = true), new Uint8Array()) };
		expect(await readIcsFile(huge, 2026)).toEqual({ error: 'Error al parsear el archivo .ics' });
		expect(read).toBe(false);
	});

	it('joins a fold that splits a multi-byte character', () => {
		const bytes = new Uint8Array([...new TextEncoder().encode(ics(['UID:a', 'DTSTART:20260401', 'SUMMARY:Pr\u00e1ctica']))]);
		const at = bytes.indexOf(0xc3);
		const folded = new Uint8Array([...bytes.slice(0, at + 1), 13, 10, 32, ...bytes.slice(at + 1)]);
		const result = readIcsBytes(folded, 2026);
		expect('candidates' in result && result.candidates[0].title).toBe('Práctica');
	});
});

describe('fixtures', () => {
	const fixture = (name: string) => readIcsBytes(new Uint8Array(readFileSync(new URL(`./fixtures/${name}`, import.meta.url))), 2026);

	it('weekly-class.ics: a web calendar export with time zone, alarm and folded notes', () => {
		expect(fixture('weekly-class.ics')).toEqual({
			candidates: [
				{
					...base,
					uid: 'clase-calculo-1@example.com',
					title: 'Cálculo I',
					daysOfWeek: [1, 2, 3, 4, 5],
					startTime: '08:30',
					endTime: '10:00',
					location: 'Sala B-204',
					description: 'Prof. Núñez. Traer calculadora, cuaderno y la guía del capítulo 3.'
				}
			],
			skipped: { noUid: 0, noDate: 0 }
		});
	});

	it('mixed-export.ics: COUNT, EXDATE, a moved occurrence, all-day, UTC, a bare date and no UID', () => {
		expect(fixture('mixed-export.ics')).toEqual({
			candidates: [
				{ ...base, uid: 'lab-fisica', title: 'Laboratorio de Física', daysOfWeek: [2], startTime: '14:30', endTime: '16:10', location: 'Lab 3' },
				{ ...base, uid: 'feriado-1', title: 'Feriado', date: '2026-05-01' },
				{ ...base, uid: 'certamen-1', title: 'Certamen 1', date: '2026-04-15', startTime: '09:00', endTime: '11:00' },
				{ ...base, uid: 'entrega-bare', title: 'Entrega informe', date: '2026-04-20' },
				{ ...base, uid: 'cumple', title: 'Cumpleaños Ana', date: '2026-05-20' }
			],
			skipped: { noUid: 1, noDate: 0 }
		});
	});

	it('bom-folds.ics: byte order mark, a fold inside "á", escapes and a long description', () => {
		const result = fixture('bom-folds.ics');
		const description = 'x'.repeat(499) + '😀' + 'y'.repeat(99);
		expect(result).toEqual({
			candidates: [
				{
					...base,
					uid: 'ayudantia-1',
					title: 'Ayudantía de \\n álgebra, grupo 2; sala',
					date: '2026-03-18',
					startTime: '17:00',
					endTime: '18:30',
					location: 'Edificio C',
					description
				}
			],
			skipped: { noUid: 0, noDate: 0 }
		});
		const event = toScheduleEvent((result as { candidates: ImportCandidate[] }).candidates[0], { includeLocation: false, includeDescription: true });
		expect(event.description).toBe('x'.repeat(499));
	});

	it('reads LF and CRLF files alike', () => {
		const crlf = new TextDecoder().decode(readFileSync(new URL('./fixtures/weekly-class.ics', import.meta.url)));
		expect(readIcsBytes(new TextEncoder().encode(crlf.replaceAll('\r\n', '\n')), 2026)).toEqual(fixture('weekly-class.ics'));
	});
});
