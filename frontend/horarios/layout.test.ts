import { describe, expect, it } from 'vitest';
import type { ScheduleEvent } from '$data';
import { ScheduleManager } from '../data/collections.svelte';
import { ChangeBus } from '../data/change-bus';
import {
	metricsFor,
	nextWeek,
	normalPlacement,
	nowLineOffset,
	packLanes,
	previousWeek,
	rotatedPlacement,
	rotatedRowHeight,
	weekBlocks,
	weekDays,
	weekLabel,
	weekStartOf,
	type TimetableBlock
} from './layout';

const wide = metricsFor(1200);
const small = metricsFor(700);

const schedule = new ScheduleManager(new ChangeBus('device-test'));
const isActiveOnDate = (e: ScheduleEvent, date: string) => schedule.isActiveOnDate(e, date);

function weekly(id: string, startTime: string | undefined, endTime?: string, extra: Partial<ScheduleEvent> = {}): ScheduleEvent {
	return { id, category: 'exam', daysOfWeek: [1], startTime, endTime, ...extra };
}

/** Blocks of Monday 2026-03-02 for the given weekly entries. */
function mondayBlocks(...events: ScheduleEvent[]): TimetableBlock[] {
	const days = weekDays('2026-03-02');
	return weekBlocks(days, { recurring: events, oneOff: [], showCalendarEvents: false, isActiveOnDate, ramo: () => undefined })[0];
}

describe('weeks in America/Santiago', () => {
	it.each([
		['Sunday 2026-04-05, the day summer time ends', new Date(2026, 3, 5, 12), '2026-03-30'],
		['Monday 2026-03-30 at 00:30', new Date(2026, 2, 30, 0, 30), '2026-03-30'],
		['Sunday 2026-09-06, the day summer time begins', new Date(2026, 8, 6, 23, 59), '2026-08-31'],
		['Saturday 2026-05-16', new Date(2026, 4, 16, 9), '2026-05-11']
	])('the week of %s starts %s', (_, date, start) => {
		expect(weekStartOf(date)).toBe(start);
	});

	it.each([
		[nextWeek, '2026-03-30', '2026-04-06'],
		[previousWeek, '2026-04-06', '2026-03-30'],
		[previousWeek, '2026-09-07', '2026-08-31'],
		[nextWeek, '2026-08-31', '2026-09-07'],
		[nextWeek, '2026-12-28', '2027-01-04']
	])('%o from %s gives %s', (step, from, to) => {
		expect(step(from)).toBe(to);
	});

	it('runs the week across the September change from 31 Aug to 6 Sep, each day once', () => {
		const days = weekDays('2026-08-31');
		expect(days.map((d) => d.date)).toEqual([
			'2026-08-31', '2026-09-01', '2026-09-02', '2026-09-03', '2026-09-04', '2026-09-05', '2026-09-06'
		]);
		expect(days.map((d) => [d.weekday, d.shortName, d.dayOfMonth])).toEqual([
			[1, 'Lun', 31], [2, 'Mar', 1], [3, 'Mié', 2], [4, 'Jue', 3], [5, 'Vie', 4], [6, 'Sáb', 5], [7, 'Dom', 6]
		]);
	});

	it.each([
		['2026-03-02', '2 mar – 8 mar'],
		['2026-03-30', '30 mar – 5 abr']
	])('labels the week of %s "%s"', (start, label) => {
		expect(weekLabel(start)).toBe(label);
	});
});

describe('lanes', () => {
	const lanes = (blocks: TimetableBlock[]) => blocks.map((b) => [b.event.id, b.lane, b.maxLanes]);

	it.each([
		['touching entries both take the full width',
			[weekly('A', '10:00', '11:30'), weekly('B', '11:30', '12:30')], [['A', 0, 1], ['B', 0, 1]]],
		['a cluster of three shares two lanes',
			[weekly('A', '10:00', '12:00'), weekly('B', '10:30', '11:00'), weekly('C', '11:30', '12:30')],
			[['A', 0, 2], ['B', 1, 2], ['C', 1, 2]]],
		['a later entry forms its own cluster',
			[weekly('A', '09:00', '10:00'), weekly('B', '09:30', '10:30'), weekly('C', '13:00', '14:00')],
			[['A', 0, 2], ['B', 1, 2], ['C', 0, 1]]],
		['an entry ending before its start pushes nothing into a lane',
			[weekly('A', '10:00', '09:00'), weekly('B', '10:00', '11:00'), weekly('C', '10:30', '11:30')],
			[['A', 0, 1], ['B', 0, 2], ['C', 1, 2]]],
		['blocks are sorted by start, equal starts in collection order',
			[weekly('late', '12:00', '13:00'), weekly('A', '08:00', '09:00'), weekly('B', '08:00', '09:00')],
			[['A', 0, 2], ['B', 1, 2], ['late', 0, 1]]]
	])('%s', (_, events, expected) => {
		expect(lanes(mondayBlocks(...events))).toEqual(expected);
	});

	it.each([
		['08:00 with no end', undefined],
		['08:00 with an empty end', '']
	])('%s lasts to 09:00', (_, endTime) => {
		const [block] = mondayBlocks(weekly('A', '08:00', endTime));
		expect([block.startMin, block.endMin]).toEqual([480, 540]);
	});

	it('packs a day with no blocks', () => {
		const blocks: TimetableBlock[] = [];
		packLanes(blocks);
		expect(blocks).toEqual([]);
	});
});

describe('placement', () => {
	const block = (startTime: string, endTime: string, lane = 0, maxLanes = 1) => ({
		...mondayBlocks(weekly('A', startTime, endTime))[0], lane, maxLanes
	});

	it.each([
		['08:00–09:30 at 2 px a minute', block('08:00', '09:30'), wide, { top: 140, height: 180, width: 100, left: 0 }],
		['08:00–09:30 small', block('08:00', '09:30'), small, { top: 110, height: 135, width: 100, left: 0 }],
		['the second of two lanes', block('10:30', '11:00', 1, 2), wide, { top: 440, height: 60, width: 50, left: 50 }],
		['an entry ending before its start', block('10:00', '09:00'), wide, { top: 380, height: 30, width: 100, left: 0 }],
		['an entry before 07:00 is not clamped', block('06:00', '07:00'), wide, { top: -100, height: 120, width: 100, left: 0 }]
	])('normal view: %s', (_, b, m, expected) => {
		expect(normalPlacement(b, m)).toEqual(expected);
	});

	it.each([
		['a 10-minute entry gets the minimum width', block('10:00', '10:10'), wide, { left: 270, width: 30, top: 20, height: 76 }],
		['08:00–09:30 in the second lane', block('08:00', '09:30', 1, 2), wide, { left: 90, width: 135, top: 110, height: 76 }],
		['08:00–09:30 small', block('08:00', '09:30'), small, { left: 72, width: 108, top: 20, height: 64 }]
	])('rotated view: %s', (_, b, m, expected) => {
		expect(rotatedPlacement(b, m)).toEqual(expected);
	});

	const three = mondayBlocks(weekly('A', '10:00', '12:00'), weekly('B', '10:30', '12:00'), weekly('C', '11:00', '12:00'));
	const one = mondayBlocks(weekly('A', '10:00', '12:00'));
	it.each([
		['three overlapping entries', three, wide, 296],
		['three overlapping entries, small', three, small, 260],
		['no entries', [], wide, 96],
		['no entries, small', [], small, 70],
		['one entry', one, wide, 116]
	])('rotated row height with %s', (_, blocks, m, height) => {
		expect(rotatedRowHeight(blocks, m)).toBe(height);
	});

	it.each([
		['06:55', 6 * 60 + 55, 'normal', wide, 10],
		['06:45', 6 * 60 + 45, 'normal', wide, null],
		['07:00', 7 * 60, 'normal', wide, 20],
		['23:30', 23 * 60 + 30, 'normal', wide, 2000],
		['23:45', 23 * 60 + 45, 'normal', wide, null],
		['06:55 rotated', 6 * 60 + 55, 'rotated', wide, null],
		['07:00 rotated', 7 * 60, 'rotated', wide, null],
		['10:00 rotated', 10 * 60, 'rotated', wide, 270],
		['10:00 rotated small', 10 * 60, 'rotated', small, 216]
	] as const)('now-line at %s', (_, minute, orientation, m, offset) => {
		expect(nowLineOffset(minute, orientation, m)).toBe(offset);
	});

	it.each([
		[wide, { normalGridHeight: 2020, trackWidth: 1440 }],
		[small, { normalGridHeight: 1540, trackWidth: 1152 }]
	])('grid sizes', (m, expected) => {
		expect({ normalGridHeight: m.normalGridHeight, trackWidth: m.trackWidth }).toEqual(expected);
	});
});

describe('the week\'s blocks', () => {
	const days = weekDays('2026-03-02');
	const courses = new Map([
		['r1', { name: 'Cálculo', color: '#ef4444' }],
		['r2', { name: 'Física', color: '#ef4444;position:fixed;inset:0;z-index:99999' }]
	]);
	const build = (recurring: ScheduleEvent[], oneOff: ScheduleEvent[] = [], showCalendarEvents = false) =>
		weekBlocks(days, { recurring, oneOff, showCalendarEvents, isActiveOnDate, ramo: (id) => courses.get(id) })
			.map((blocks) => blocks.map((b) => b.id));

	it('draws a range ending on Wednesday from Monday to Wednesday, not Thursday', () => {
		const range = weekly('w', '10:00', '11:00', { daysOfWeek: [1, 2, 3, 4], recurrenceEnd: '2026-03-04' });
		expect(build([range])).toEqual([['w-1'], ['w-2'], ['w-3'], [], [], [], []]);
	});

	it.each([
		[false, [[], [], [], [], [], [], []]],
		[true, [[], ['x'], [], [], [], [], []]]
	])('draws a Tuesday 10:00 exam when "Calendario" is %s', (show, expected) => {
		const exam: ScheduleEvent = { id: 'x', category: 'exam', date: '2026-03-03', startTime: '10:00' };
		expect(build([], [exam], show)).toEqual(expected);
	});

	it.each([
		['a weekday listed twice gives one block', weekly('w', '10:00', '11:00', { daysOfWeek: [1, 1] }), [['w-1'], [], [], [], [], [], []]],
		['an empty start is not drawn', weekly('w', '', '11:00'), [[], [], [], [], [], [], []]],
		['no start is not drawn', weekly('w', undefined), [[], [], [], [], [], [], []]],
		['a weekday outside 1 to 7 is skipped', weekly('w', '10:00', '11:00', { daysOfWeek: [0, 8, 7] }), [[], [], [], [], [], [], ['w-7']]]
	])('%s', (_, event, expected) => {
		expect(build([event])).toEqual(expected);
	});

	it('skips a one-off event without start or outside the week', () => {
		const events: ScheduleEvent[] = [
			{ id: 'allday', category: 'exam', date: '2026-03-03' },
			{ id: 'later', category: 'exam', date: '2026-03-09', startTime: '10:00' }
		];
		expect(build([], events, true).flat()).toEqual([]);
	});

	it('puts weekly entries before one-off events that start at the same minute', () => {
		const exam: ScheduleEvent = { id: 'x', category: 'exam', date: '2026-03-02', startTime: '10:00' };
		expect(build([weekly('w', '10:00', '11:00')], [exam], true)[0]).toEqual(['w-1', 'x']);
	});

	it.each([
		['r1', ['#ef4444', 'Cálculo']],
		['r2', ['#64748b', 'Física']],
		['gone', ['#64748b', 'Sin Ramo']],
		[undefined, ['#64748b', 'Sin Ramo']]
	])('colours an entry of course %j', (ramoId, expected) => {
		const [[block]] = weekBlocks(days, {
			recurring: [weekly('w', '10:00', '11:00', { ramoId })], oneOff: [], showCalendarEvents: false, isActiveOnDate,
			ramo: (id) => courses.get(id)
		});
		expect([block.color, block.ramoName]).toEqual(expected);
	});
});
