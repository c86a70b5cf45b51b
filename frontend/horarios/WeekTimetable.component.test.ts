import { cleanup, render } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));
import type { ScheduleEvent } from '$data';
import { ChangeBus } from '../data/change-bus';
import { ScheduleManager } from '../data/collections.svelte';
import { metricsFor, weekBlocks, weekDays } from './layout';
import WeekTimetable from './WeekTimetable.svelte';

afterEach(cleanup);

const schedule = new ScheduleManager(new ChangeBus('device-test'));
const days = weekDays('2026-03-02');

// A weekly entry "X" on Mondays and a one-off entry whose calendar UID is "X-1" on that Monday.
const entries: ScheduleEvent[] = [
	{ id: 'X', category: 'class', title: 'Semanal', daysOfWeek: [1], startTime: '10:00', endTime: '11:00' },
	{ id: 'X-1', category: 'exam', title: 'Importado', date: '2026-03-02', startTime: '12:00', endTime: '13:00' }
];

describe('the timetable of a day with a weekly and a one-off entry of like ids', () => {
	it.each(['normal', 'rotated'] as const)('draws both blocks in the %s view', (orientation) => {
		const blocks = weekBlocks(days, {
			recurring: entries.filter((e) => e.daysOfWeek),
			oneOff: entries.filter((e) => e.date),
			showCalendarEvents: true,
			isActiveOnDate: (e, date) => schedule.isActiveOnDate(e, date),
			ramo: () => undefined
		});
		render(WeekTimetable, {
			props: { days, blocks, area: { top: 0, bottom: 4000, left: 0, right: 4000 }, orientation, metrics: metricsFor(1200), today: '2026-03-02', nowMinute: 600, onOpen: () => {} }
		});
		const titles = [...document.querySelectorAll('[data-block-id] .title')].map((el) => el.textContent);
		expect(titles).toEqual(['Semanal', 'Importado']);
	});
});
