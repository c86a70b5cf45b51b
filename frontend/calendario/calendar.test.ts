import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ScheduleEvent } from '$data';
import { createDataLayer } from '../data/test/test-fixture';
import {
	cellIcons,
	dayEntries,
	dayPanelOrder,
	dayTitle,
	filteredEntries,
	fragmentId,
	linkedDay,
	listRows,
	listTime,
	monthCells,
	monthEntries,
	monthTitle,
	shownEntries,
	stepMonth,
	timelineRows,
	timeRange,
	type ScheduleReader
} from './calendar';

type Entry = Omit<ScheduleEvent, 'id'> & { id?: string };
const entry = (fields: Partial<ScheduleEvent>): ScheduleEvent => ({ id: 'e', category: 'other', ...fields });

let layer: ReturnType<typeof createDataLayer>;
let schedule: ScheduleReader & { add(record: Entry): string };

beforeEach(async () => {
	layer = createDataLayer();
	await layer.root.init();
	schedule = layer.root.schedule;
});

afterEach(() => layer.settled());

describe('month cells', () => {
	it.each([
		// year, month, rows, leading neighbour days, trailing neighbour days
		[2026, 3, 6, 6, 5],
		[2026, 6, 5, 0, 5],
		[2027, 2, 4, 0, 0],
		[2026, 12, 5, 1, 3],
		[2027, 1, 5, 4, 0]
	])('%i-%i has %i rows, %i days before and %i after', (year, month, rows, before, after) => {
		const cells = monthCells(year, month);
		expect(cells).toHaveLength(rows);
		expect(cells.every((row) => row.length === 7)).toBe(true);
		const flat = cells.flat();
		expect(flat.findIndex((c) => c.inMonth)).toBe(before);
		expect(flat.length - 1 - flat.findLastIndex((c) => c.inMonth)).toBe(after);
		expect(flat.filter((c) => c.inMonth).map((c) => c.day)).toEqual(
			Array.from({ length: new Date(year, month, 0).getDate() }, (_, i) => i + 1)
		);
	});

	it('March 2026 starts with the last six days of February', () => {
		expect(monthCells(2026, 3)[0].map((c) => c.date)).toEqual([
			'2026-02-23',
			'2026-02-24',
			'2026-02-25',
			'2026-02-26',
			'2026-02-27',
			'2026-02-28',
			'2026-03-01'
		]);
	});

	it('June 2026 has 35 cells', () => {
		expect(monthCells(2026, 6).flat()).toHaveLength(35);
	});

	it.each([
		[2026, 1, -1, 2025, 12],
		[2026, 12, 1, 2027, 1],
		[2026, 6, 1, 2026, 7]
	] as const)('stepping %i-%i by %i gives %i-%i', (year, month, step, y, m) => {
		expect(stepMonth(year, month, step)).toEqual({ year: y, month: m });
	});

	it.each([
		[2026, 6, 'junio de 2026'],
		[2027, 1, 'enero de 2027']
	])('%i-%i is titled "%s"', (year, month, title) => {
		expect(monthTitle(year, month)).toBe(title);
	});

	it('a cell lists the shown entries active on its day, five icons and "+n" beyond', () => {
		const shown = Array.from({ length: 7 }, (_, i) => entry({ id: `e${i}`, date: '2026-06-15' }));
		const byDate = monthEntries(schedule, shown, monthCells(2026, 6));
		const cell = byDate.get('2026-06-15')!;
		expect(cellIcons(cell).icons.map((e) => e.id)).toEqual(['e0', 'e1', 'e2', 'e3', 'e4']);
		expect(cellIcons(cell).more).toBe('+2');
		expect(cellIcons(cell.slice(0, 5)).more).toBe('');
		expect(byDate.get('2026-06-16')).toEqual([]);
	});

	it("each cell holds, in list order, exactly the shown entries active on its day", () => {
		const shown = [
			entry({ id: 'weekly-range', daysOfWeek: [1, 3], recurrenceStart: '2026-06-10', recurrenceEnd: '2026-06-24' }),
			entry({ id: 'once', date: '2026-06-03' }),
			entry({ id: 'weekly-open', daysOfWeek: [7] }),
			entry({ id: 'both', date: '2026-06-02', daysOfWeek: [5], recurrenceEnd: '2026-06-12' }),
			entry({ id: 'neighbour-month', date: '2026-07-05' }),
			entry({ id: 'other-month', date: '2026-08-01' }),
			entry({ id: 'twice-listed', daysOfWeek: [2, 2] })
		];
		const rows = monthCells(2026, 6);
		const byDate = monthEntries(schedule, shown, rows);
		for (const cell of rows.flat()) {
			const expected = shown.filter((e) => schedule.isActiveOnDate(e, cell.date)).map((e) => e.id);
			expect(byDate.get(cell.date)!.map((e) => e.id), cell.date).toEqual(expected);
		}
	});
});

describe('filtered, shown and day entries', () => {
	beforeEach(() => {
		schedule.add({ id: 'oneoff-a', category: 'exam', ramoId: 'a', date: '2026-06-15' });
		schedule.add({ id: 'weekly-a', category: 'lab', ramoId: 'a', daysOfWeek: [1], startTime: '08:00' });
		schedule.add({ id: 'oneoff-b', category: 'exam', ramoId: 'b', date: '2026-06-15' });
		schedule.add({ id: 'oneoff-none', category: 'exam', date: '2026-06-15' });
	});
	const ids = (entries: ScheduleEvent[]) => entries.map((e) => e.id);

	it.each([
		[null, true, ['oneoff-a', 'weekly-a', 'oneoff-b', 'oneoff-none']],
		[null, false, ['oneoff-a', 'oneoff-b', 'oneoff-none']],
		['a', true, ['oneoff-a', 'weekly-a']],
		['a', false, ['oneoff-a']],
		['missing', true, []]
	])('course %s with "Horarios" %s shows %j', (ramo, horarios, expected) => {
		expect(ids(shownEntries(filteredEntries(schedule, ramo), horarios))).toEqual(expected);
		// 2026-06-15 is a Monday, so the day panel sees the same entries.
		expect(ids(dayEntries(schedule, '2026-06-15', ramo, horarios))).toEqual(expected);
	});

	it('no selected day has no day entries', () => {
		expect(dayEntries(schedule, null, null, true)).toEqual([]);
	});
});

describe('day panel and timeline', () => {
	it('timed entries first by start time, then the untimed ones', () => {
		const entries = [
			entry({ id: 'untimed' }),
			entry({ id: 'ten', startTime: '10:00' }),
			entry({ id: 'eight', startTime: '08:00' }),
			entry({ id: 'blank', startTime: '' })
		];
		expect(dayPanelOrder(entries).map((e) => e.id)).toEqual(['eight', 'ten', 'untimed', 'blank']);
	});

	const span = (start: string, end?: string) => entry({ startTime: start, endTime: end });
	it.each([
		['09:15–10:00 and 14:00–16:30', [span('09:15', '10:00'), span('14:00', '16:30')], 8, 17],
		['no timed entries', [entry({}), entry({ startTime: '', endTime: '' })], 6, 23],
		['23:00–00:30', [span('23:00', '00:30')], 22, 23],
		['an early start', [span('06:30', '07:00')], 6, 8],
		['a start before six', [span('05:00', '05:30')], 5, 6],
		['a start without end', [span('12:00')], 11, 13],
		['an empty end', [span('12:00', '')], 11, 13],
		['a late end', [span('21:00', '23:45')], 20, 23]
	])('%s gives rows %i to %i', (_, entries, from, to) => {
		const rows = timelineRows(entries);
		expect(rows[0].label).toBe(String(from).padStart(2, '0'));
		expect(rows.map((r) => r.hour)).toEqual(Array.from({ length: to - from + 1 }, (_, i) => from + i));
	});

	it('an entry sits in its start hour, in day-entry order', () => {
		const late = entry({ id: 'late', startTime: '23:00', endTime: '00:30' });
		const a = entry({ id: 'a', startTime: '22:40' });
		const b = entry({ id: 'b', startTime: '22:05' });
		const rows = timelineRows([late, a, b]);
		expect(rows.map((r) => [r.label, r.entries.map((e) => e.id)])).toEqual([
			['21', []],
			['22', ['a', 'b']],
			['23', ['late']]
		]);
	});

	it.each([
		[span('08:00', '09:30'), '08:00–09:30', '08:00— 09:30'],
		[span('08:00'), '08:00', '08:00'],
		[span('08:00', ''), '08:00', '08:00'],
		[entry({ startTime: '' }), '', '—'],
		[entry({}), '', '—']
	])('time texts of %j', (e, panel, list) => {
		expect(timeRange(e)).toBe(panel);
		expect(listTime(e)).toBe(list);
	});

	it('the day title capitalises every word', () => {
		expect(dayTitle('2026-06-15')).toBe('Lunes, 15 De Junio');
	});
});

describe('list rows', () => {
	// A Tuesday at noon.
	const today = new Date(2026, 5, 2, 12, 0);
	const labels = (e: ScheduleEvent, from = today) => listRows([e], from).map((r) => r.label);

	it.each([
		['Sundays', entry({ daysOfWeek: [7] }), ['Dom 7/6', 'Dom 14/6', 'Dom 21/6', 'Dom 28/6']],
		['a one-off of last year', entry({ date: '2025-03-09' }), ['Dom 9/3']],
		[
			'a range ending mid-way',
			entry({ daysOfWeek: [2], recurrenceEnd: '2026-06-16' }),
			['Mar 2/6', 'Mar 9/6', 'Mar 16/6']
		],
		['a range starting mid-way', entry({ daysOfWeek: [2], recurrenceStart: '2026-06-23' }), ['Mar 23/6']],
		['a range over', entry({ daysOfWeek: [2], recurrenceEnd: '2026-06-01' }), []]
	])('%s', (_, e, expected) => {
		expect(labels(e)).toEqual(expected);
	});

	it.each([
		['Monday and Wednesday', [1, 3], 8],
		['every day', [1, 2, 3, 4, 5, 6, 7], 20]
	])('%s gives %i rows', (_, daysOfWeek, count) => {
		expect(listRows([entry({ daysOfWeek })], today)).toHaveLength(count);
	});

	it('sorts by date, then start time with untimed rows first', () => {
		const rows = listRows(
			[
				entry({ id: 'late', date: '2026-06-03', startTime: '18:00' }),
				entry({ id: 'class', daysOfWeek: [3], startTime: '08:00', recurrenceEnd: '2026-06-03' }),
				entry({ id: 'untimed-weekly', daysOfWeek: [3], startTime: '', recurrenceEnd: '2026-06-03' }),
				entry({ id: 'all-day', date: '2026-06-03' }),
				entry({ id: 'earlier', date: '2026-06-02', startTime: '20:00' })
			],
			today
		);
		expect(rows.map((r) => r.entry.id)).toEqual(['earlier', 'untimed-weekly', 'all-day', 'class', 'late']);
	});

	it('the 28 days from 2026-03-30 are 28 consecutive dates across the clock change', () => {
		const oneEntryPerWeekday = [1, 2, 3, 4, 5, 6, 7].map((d) => entry({ daysOfWeek: [d] }));
		const dates = listRows(oneEntryPerWeekday, new Date(2026, 2, 30)).map((r) => r.date);
		expect(new Set(dates).size).toBe(28);
		expect(dates[0]).toBe('2026-03-30');
		for (let i = 1; i < dates.length; i++) {
			const step = Date.parse(`${dates[i]}T12:00:00Z`) - Date.parse(`${dates[i - 1]}T12:00:00Z`);
			expect(step).toBe(86_400_000);
		}
	});
});

describe('entry links', () => {
	beforeEach(() => {
		schedule.add({ id: 'june-15', category: 'exam', date: '2026-06-15' });
		schedule.add({ id: 'friday', category: 'lab', daysOfWeek: [5], startTime: '10:00' });
		schedule.add({ id: 'ev 1', category: 'exam', date: '2026-07-01' });
		schedule.add({ id: 'ev%zz', category: 'exam', date: '2026-08-01' });
		schedule.add({ id: 'ended', category: 'lab', daysOfWeek: [3], recurrenceEnd: '2020-01-01' });
	});
	// A Wednesday, and a Friday evening.
	const wednesday = new Date(2026, 5, 10, 9);
	const friday = new Date(2026, 5, 12, 21);

	it.each([
		['#june-15', 'a Wednesday', wednesday, '2026-06-15'],
		['#friday', 'a Wednesday', wednesday, '2026-06-12'],
		['#friday', 'a Friday', friday, '2026-06-12'],
		['#ev%201', 'a Wednesday', wednesday, '2026-07-01'],
		['#ev%zz', 'a Wednesday', wednesday, '2026-08-01'],
		['#ended', 'a Wednesday', wednesday, '2026-06-10'],
		['#unknown', 'a Wednesday', wednesday, null]
	])('%s on %s selects %s', (hash, _, today, expected) => {
		expect(linkedDay(schedule, fragmentId(hash)!, today)).toBe(expected);
	});

	it.each([
		['', null],
		['#', null],
		['#abc', 'abc'],
		['#ev%201', 'ev 1'],
		['#Clase%20de%20c%C3%A1lculo', 'Clase de cálculo'],
		['#ev%zz', 'ev%zz']
	])('fragment %j names %j', (hash, id) => {
		expect(fragmentId(hash)).toBe(id);
	});
});
