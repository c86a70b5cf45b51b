import { describe, expect, it } from 'vitest';
import type { ScheduleEvent } from '$data';
import { ScheduleManager } from '../data/collections.svelte';
import { ChangeBus } from '../data/change-bus';
import { DRAW_AHEAD, WHOLE_TIMETABLE, drawnBlocks, grownArea, type CardView } from './drawn-area';
import { metricsFor, weekBlocks, weekDays } from './layout';

const wide = metricsFor(1200);
const schedule = new ScheduleManager(new ChangeBus('device-test'));
const days = weekDays('2026-03-02');

/** One weekly entry an hour from 07:00 to 22:00 on Mondays and Tuesdays: 16 blocks a day. */
const hourly: ScheduleEvent[] = Array.from({ length: 16 }, (_, i) => {
	const hour = String(7 + i).padStart(2, '0');
	return { id: `h${hour}`, category: 'class', daysOfWeek: [1, 2], startTime: `${hour}:00`, endTime: `${hour}:50` };
});
const blocks = weekBlocks(days, {
	recurring: hourly,
	oneOff: [],
	showCalendarEvents: false,
	isActiveOnDate: (e, date) => schedule.isActiveOnDate(e, date),
	ramo: () => undefined
});
const view = (scrollTop: number, clientHeight: number, scrollLeft = 0, clientWidth = 900): CardView => ({
	scrollTop,
	scrollLeft,
	clientWidth,
	clientHeight
});
const startTimes = (day: { startTime: string }[]) => day.map((b) => b.startTime);

describe('the drawn area', () => {
	it('starts as what the card shows', () => {
		expect(grownArea(null, view(0, 600))).toEqual({ top: 0, bottom: 600, left: 0, right: 900 });
	});

	it('grows with a scroll to the margin beyond it and never shrinks', () => {
		const first = grownArea(null, view(0, 600));
		const scrolled = grownArea(first, view(1000, 600, 300));
		expect(scrolled).toEqual({ top: 0, bottom: 1600 + DRAW_AHEAD, left: 0, right: 1200 + DRAW_AHEAD });
		expect(grownArea(scrolled, view(0, 600))).toBe(scrolled);
	});

	it('stays the whole timetable once it is, whatever a scroll shows', () => {
		expect(grownArea(WHOLE_TIMETABLE, view(5000, 600, 3000))).toBe(WHOLE_TIMETABLE);
	});
});

describe('the blocks drawn', () => {
	it('are none before the card is measured', () => {
		expect(drawnBlocks(blocks, null, 'normal', wide).flat()).toEqual([]);
	});

	// Once focus is inside, Tab must be able to reach every block.
	it.each(['normal', 'rotated'] as const)('in the %s view are all of them for the whole timetable', (orientation) => {
		expect(drawnBlocks(blocks, WHOLE_TIMETABLE, orientation, wide)).toEqual(blocks);
	});

	// Normal view: 40 px of day names, then 20 px and 2 px a minute from 07:00.
	it.each([
		['the top of the day', { top: 0, bottom: 320 }, ['07:00', '08:00', '09:00']],
		// 08:00 ends at 40 + 20 + 110 * 2 = 280; 12:00 begins at 40 + 20 + 300 * 2 = 660.
		['a band that one block ends at and one begins at', { top: 280, bottom: 660 }, ['09:00', '10:00', '11:00']],
		['the end of the day', { top: 1900, bottom: 2200 }, ['22:00']]
	])('in the normal view are those meeting %s', (_, band, expected) => {
		const drawn = drawnBlocks(blocks, { ...band, left: 0, right: 0 }, 'normal', wide);
		expect(startTimes(drawn[0])).toEqual(expected);
		expect(startTimes(drawn[1])).toEqual(expected);
		expect(drawn.slice(2).flat()).toEqual([]);
	});

	// Rotated view: 32 px of hours, then a row of 96 px a day; blocks 20 px into their row, 76 px
	// tall, 56 px of day names, then 1.5 px a minute from 07:00.
	it.each([
		['the first row, first hours', { top: 0, bottom: 100, left: 0, right: 56 + 150 }, [['07:00', '08:00'], []]],
		['the second row only', { top: 140, bottom: 220, left: 0, right: 5000 }, [[], startTimes(blocks[1])]],
		['both rows, a later hour', { top: 0, bottom: 220, left: 56 + 600, right: 56 + 700 }, [['13:00', '14:00'], ['13:00', '14:00']]]
	])('in the rotated view are those meeting %s', (_, area, expected) => {
		const drawn = drawnBlocks(blocks, area, 'rotated', wide);
		expect([startTimes(drawn[0]), startTimes(drawn[1])]).toEqual(expected);
		expect(drawn.slice(2).flat()).toEqual([]);
	});
});
