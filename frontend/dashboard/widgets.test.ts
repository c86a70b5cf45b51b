import { afterEach, describe, expect, it, vi } from 'vitest';
import { dateText, type Escenario, type EscenarioResult, type Pair, type Ramo, type ScheduleEvent, type Todo } from '../data';
import { ChangeBus } from '../data/change-bus';
import { ScheduleManager } from '../data/collections.svelte';
import {
	browse,
	byCourse,
	calendarEntryLink,
	CHART,
	chartLevels,
	clockText,
	countdownText,
	dayLoads,
	eventsByDay,
	loadChart,
	monthLabels,
	MONTH_OFFSET_LIMIT,
	nextClassState,
	overlapGroups,
	probabilityRows,
	progressPercent,
	RING_CIRCUMFERENCE,
	shownClass,
	shownIndex,
	shownMonth,
	startClock,
	swipeStep,
	todayScrollLeft,
	todoSummary,
	upcomingRows
} from './widgets';

// 2026-06-01 is a Monday.
const at = (time: string, date = '2026-06-01') => new Date(`${date}T${time}`);

let ids = 0;
function weekly(startTime: string, endTime?: string, extra: Partial<ScheduleEvent> = {}): ScheduleEvent {
	return { id: `w${++ids}`, category: 'book', daysOfWeek: [1], startTime, endTime, ...extra };
}
function oneOff(date: string, startTime?: string, endTime?: string, extra: Partial<ScheduleEvent> = {}): ScheduleEvent {
	return { id: `o${++ids}`, category: 'exam', date, startTime, endTime, ...extra };
}

const courses: Pair<Ramo>[] = [
	['r1', { name: 'Cálculo', color: '#ef4444' }],
	['r2', { name: 'Física', color: '#3b82f6' }],
	['r3', { name: 'Química', color: '#22c55e' }]
];
const lookup = (id: string) => new Map(courses).get(id);

describe('countdown and progress', () => {
	it.each([
		['10:15:20', 'running', '10:00', '11:00', 'Ahora Mismo', '44m 39s', 25],
		['09:59:00', 'upcoming', '10:00', '11:00', 'Próxima Clase', '59s', 0],
		['08:30:00', 'upcoming', '10:00', '11:00', 'Próxima Clase', '1h 29m', 0],
		['09:55:00', 'running', '08:55', '11:00', 'Ahora Mismo', '1h 04m', 48]
	] as const)('at %s (%s, %s–%s): %s, %s, %d %%', (time, mode, start, end, title, countdown, progress) => {
		const event = weekly(start, end);
		const state = nextClassState([event], at(time));
		expect([state.title, state.mode, state.focus]).toEqual([title, mode, event]);
		const shown = shownClass(event, mode, at(time), lookup);
		expect([shown.countdown, shown.progress]).toEqual([countdown, progress]);
	});

	it.each([
		[660, '11:00:00', '59s'],
		[660, '11:00:30', '29s'],
		[600, '11:00:00', '59s'],
		[600, '13:30:12', '47s'],
		[661, '11:00:00', '59s'],
		[662, '11:00:05', '1m 54s']
	])('target minute %d at %s reads %s (an end already past has the seconds-only form)', (target, time, text) => {
		expect(countdownText(target, at(time))).toBe(text);
	});

	it.each([
		['09:00', '10:00', '10:00', 0],
		['10:00', '10:00', '10:00', 100],
		['12:00', '10:00', '11:00', 100],
		['09:00', '10:00', '11:00', 0],
		['10:30', '10:00', '11:00', 50]
	])('progress at %s of %s–%s is %d', (time, start, end, percent) => {
		expect(progressPercent(weekly(start, end === start ? undefined : end), at(`${time}:00`))).toBe(percent);
	});

	it('a member shown in the running view before its own start counts down to its own end, with progress 0', () => {
		const later = weekly('11:00', '12:00');
		const shown = shownClass(later, 'running', at('10:15:20'), lookup);
		expect([shown.countdown, shown.progress]).toEqual(['1h 44m', 0]);
	});

	it.each([
		[{ title: 'Ayudantía', ramoId: 'r1' }, 'Ayudantía', '#ef4444'],
		[{ ramoId: 'r2' }, 'Física', '#3b82f6'],
		[{ ramoId: 'gone' }, 'Clase', 'var(--color-primary-100)'],
		[{}, 'Clase', 'var(--color-primary-100)']
	])('title and colour of %o', (extra, title, color) => {
		const shown = shownClass(weekly('10:00', '11:00', extra), 'upcoming', at('09:00:00'), lookup);
		expect([shown.title, shown.color, shown.timeRange]).toEqual([title, color, '10:00 – 11:00']);
	});

	it('the clock badge shows hour and minute', () => {
		expect(clockText(at('09:05:59'))).toBe('09:05');
	});

	it('loading the widgets makes no date format: the first one made loads the locale data', async () => {
		const Made = Intl.DateTimeFormat;
		let made = 0;
		Intl.DateTimeFormat = class extends Made {
			constructor(...args: ConstructorParameters<typeof Made>) {
				super(...args);
				made += 1;
			}
		} as typeof Made;
		try {
			vi.resetModules();
			const widgets = await import('./widgets');
			expect(made).toBe(0);
			expect(widgets.clockText(at('23:59:00'))).toBe('23:59');
			expect(made).toBe(1);
		} finally {
			Intl.DateTimeFormat = Made;
		}
	});
});

describe('current and next class, groups and selection', () => {
	it('a sooner one-off does not displace a later weekly class as the next one', () => {
		const single = oneOff('2026-06-01', '11:00', '12:00');
		const klass = weekly('15:00', '16:00');
		const state = nextClassState([single, klass], at('10:00:00'));
		expect([state.title, state.focus]).toEqual(['Próxima Clase', klass]);
	});

	it('weekly classes also take precedence as the current one', () => {
		const single = oneOff('2026-06-01', '10:00', '11:00');
		const klass = weekly('10:30', '11:30');
		expect(nextClassState([single, klass], at('10:45:00')).focus).toBe(klass);
	});

	it('overlapping classes form one group; a class starting at the group’s latest end opens another', () => {
		const a = weekly('10:00', '11:30');
		const b = weekly('11:00', '12:00');
		const c = weekly('12:00', '13:00');
		expect(overlapGroups([c, b, a])).toEqual([[a, b], [c]]);
		for (const time of ['10:30:00', '11:45:00']) {
			const state = nextClassState([a, b, c], at(time));
			expect(state.group).toEqual([a, b]);
			// The badge reads "2 topan" and the position "1/2" or "2/2".
			expect(state.group.length).toBe(2);
		}
		const first = nextClassState([a, b, c], at('10:30:00'));
		expect([first.focus, first.focusIndex]).toEqual([a, 0]);
		const second = nextClassState([a, b, c], at('11:45:00'));
		expect([second.focus, second.focusIndex]).toEqual([b, 1]);
		expect(nextClassState([a, b, c], at('12:30:00')).group).toEqual([c]);
	});

	it('group members are ordered weekly first, then by start', () => {
		const single = oneOff('2026-06-01', '10:00', '12:00');
		const klass = weekly('10:30', '11:00');
		expect(overlapGroups([single, klass])).toEqual([[klass, single]]);
	});

	it.each([
		['the last class over', [weekly('08:00', '09:00')], '10:00:00', 'Estado', 'done'],
		['only untimed events', [oneOff('2026-06-01'), weekly('')], '10:00:00', 'Estado', 'free'],
		['nothing today', [], '10:00:00', 'Estado', 'free'],
		['23:00–00:30 before its start', [weekly('23:00', '00:30')], '22:00:00', 'Próxima Clase', 'upcoming'],
		['23:00–00:30 from its start', [weekly('23:00', '00:30')], '23:10:00', 'Estado', 'done']
	] as const)('%s', (_, events, time, title, mode) => {
		const state = nextClassState(events, at(time));
		expect([state.title, state.mode]).toEqual([title, mode]);
	});

	it.each([
		[0, 2, 1, 1],
		[1, 2, 1, 0],
		[0, 2, -1, 1],
		[2, 3, -1, 1]
	] as const)('browsing from %d of %d by %d gives %d', (index, size, step, result) => {
		expect(browse(index, size, step)).toBe(result);
	});

	it.each([
		[[1, 2], 5, 1],
		[[1, 2], 0, 0],
		[[1], 1, 0]
	])('of group %o the index %d shows member %d', (group, index, shown) => {
		expect(shownIndex(group, index)).toBe(shown);
	});

	it.each([
		[200, 159, 1],
		[200, 160, 0],
		[200, 241, -1],
		[200, 240, 0]
	] as const)('a touch from x %d to %d steps %d', (from, to, step) => {
		expect(swipeStep(from, to)).toBe(step);
	});
});

describe('monthly load chart', () => {
	const empty = () => [];
	const june = shownMonth(at('10:00:00', '2026-06-15'), 0);

	it('a 31-day month puts day 1 at x 10 and day 31 at x 995; without events every point is on the base', () => {
		const chart = loadChart(dayLoads(new Date(2026, 6, 1), empty), null);
		expect(chart.points).toHaveLength(31);
		expect([chart.points[0].x, chart.points[30].x]).toEqual([10, 995]);
		expect(chart.max).toBe(1);
		expect(new Set(chart.points.map((p) => p.y))).toEqual(new Set([CHART.y1]));
		expect(chart.gridYs).toEqual([138, 8]);
		expect([chart.dots[0].x, chart.dots[1].x, chart.dots[30].x]).toEqual([12, chart.points[1].x, 993]);
		expect(chart.area.startsWith('10,138 10,138')).toBe(true);
		expect(chart.area.endsWith('995,138 995,138')).toBe(true);
		expect(chart.todayX).toBeNull();
	});

	it('counts each day’s weekly and one-off events and scales by the largest count', () => {
		const counts: Record<string, number> = { '2026-06-01': 2, '2026-06-02': 4, '2026-06-30': 1 };
		const loads = dayLoads(june, (date) => Array(counts[date] ?? 0));
		expect(loads).toHaveLength(30);
		expect(loads[1]).toEqual({ date: '2026-06-02', day: 2, count: 4 });
		const chart = loadChart(loads, 15);
		expect(chart.max).toBe(4);
		expect(chart.points.slice(0, 3).map((p) => p.y)).toEqual([73, 8, 138]);
		expect(chart.gridYs).toEqual([138, 105.5, 73, 40.5, 8]);
		[86.25, 65.9375, 45.625, 25.3125, 5].forEach((top, level) => {
			expect(chart.levels[level].level).toBe(level);
			expect(chart.levels[level].topPercent).toBeCloseTo(top);
		});
		expect(chart.todayX).toBeCloseTo(10 + (14 / 29) * 985);
		expect(chart.dayLabels.map((l) => l.anchor)).toEqual(['start', ...Array(28).fill('middle'), 'end']);
		expect(chart.line.split(' ')[1]).toBe(`${chart.points[1].x},8`);
	});

	it.each([
		[1, [0, 1]],
		[4, [0, 1, 2, 3, 4]],
		[10, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]],
		[11, [0, 2, 4, 6, 8, 10]],
		[20, [0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20]],
		[21, [0, 5, 10, 15, 20]],
		[572, [0, 100, 200, 300, 400, 500]],
		[2500, [0, 500, 1000, 1500, 2000, 2500]]
	])('a largest count of %i labels the levels %j, never more than eleven', (max, levels) => {
		expect(chartLevels(max)).toEqual(levels);
		const loads = dayLoads(june, (date) => Array(date === '2026-06-03' ? max : 0));
		const chart = loadChart(loads, null);
		expect(chart.levels.map((l) => l.level)).toEqual(levels);
		expect(chart.gridYs).toEqual(levels.map((level) => 138 - (level / max) * 130));
	});

	it('each day holds the events the schedule gives for that date, in store order', () => {
		const schedule = new ScheduleManager(new ChangeBus('device-test'));
		const events = [
			weekly('10:00', '11:00', { daysOfWeek: [1, 3] }),
			oneOff('2026-06-03', '09:00'),
			weekly('12:00', '13:00', { daysOfWeek: [3], recurrenceStart: '2026-06-10', recurrenceEnd: '2026-06-17' }),
			oneOff('2026-07-01', '09:00'),
			// Dated on a Thursday and weekly on Wednesdays: both.
			weekly('14:00', undefined, { daysOfWeek: [3], date: '2026-06-04', recurrenceEnd: '2026-06-10' }),
			oneOff('2026-06-03', '18:00', undefined, { daysOfWeek: [] }),
			weekly('16:00', '17:00', { daysOfWeek: [7] })
		];
		schedule.fromSerial(events.map((e) => [e.id, e]));
		const eventsOn = eventsByDay(june, events, (e, date) => schedule.isActiveOnDate(e, date));
		for (const { date } of dayLoads(june, empty)) {
			expect(eventsOn(date).map((e) => e.id), date).toEqual(schedule.getByDate(date).map((e) => e.id));
		}
		expect([eventsOn('2026-06-03').length, eventsOn('2026-06-28').length]).toEqual([4, 1]);
	});

	it('the today line on day 1 stands at x 10', () => {
		expect(loadChart(dayLoads(june, empty), 1).todayX).toBe(10);
	});

	it.each([
		[0, '2026-06', 'jun 2026', 'junio de 2026'],
		[7, '2027-01', 'ene 2027', 'enero de 2027'],
		[-MONTH_OFFSET_LIMIT, '2025-06', 'jun 2025', 'junio de 2025']
	])('offset %d shows %s', (offset, month, short, long) => {
		const shown = shownMonth(at('10:00:00', '2026-06-30'), offset);
		expect(dateText(shown)).toBe(`${month}-01`);
		expect(monthLabels(shown)).toEqual({ short, long });
	});

	it.each([
		[500, 1400, 600, 200],
		[100, 1400, 600, 0],
		[1350, 1400, 600, 800]
	])('today at %d px in %d px of content, box %d px: scroll to %d', (today, content, box, left) => {
		expect(todayScrollLeft(today, content, box)).toBe(left);
	});
});

function scenario(id: string, ramoId: string | undefined, lastResult: Partial<EscenarioResult> | null): Escenario {
	return {
		id,
		ramoId,
		name: id,
		scriptRaw: 'x = 1',
		variableEntries: {},
		renderTypes: ['constraint'],
		lastResult: lastResult && {
			feasible: true,
			plan: new Map(),
			probability: 0,
			constraint_violations: [],
			libertad: [],
			...lastResult
		},
		lastStrategy: 'punto_medio',
		lastHash: ''
	};
}

describe('probability rows', () => {
	const rowsOf = (scenarios: Escenario[]) =>
		probabilityRows(courses, byCourse(scenarios)).map(
			({ id, label, barCls, pctText, prob }) => ({ id, label, barCls, pctText, prob })
		);

	it.each([
		[
			'two scenarios of one course at 0.6: the later one’s label',
			[
				scenario('a', 'r1', { feasible: false, probability: 0.6 }),
				scenario('b', 'r1', { feasible: true, probability: 0.6 })
			],
			[{ id: 'r1', label: 'Factible', barCls: 'primary', pctText: '60%', prob: 0.6 }]
		],
		[
			'unsolved scenarios',
			[scenario('a', 'r1', null), scenario('b', 'r1', null)],
			[{ id: 'r1', label: 'Sin datos', barCls: 'track', pctText: '—', prob: 0 }]
		],
		[
			'a guaranteed one ends the scan',
			[
				scenario('a', 'r1', { probability: 0.99995 }),
				scenario('b', 'r1', { feasible: false, probability: 1 })
			],
			[{ id: 'r1', label: 'Garantizado', barCls: 'success', pctText: '100%', prob: 1 }]
		],
		[
			'a missing probability counts as 0, never NaN',
			[scenario('a', 'r1', { feasible: false, probability: null as unknown as number })],
			[{ id: 'r1', label: 'No factible', barCls: 'error', pctText: '0%', prob: 0 }]
		],
		[
			'a half per cent rounds upward',
			[scenario('a', 'r1', { probability: 0.285 })],
			[{ id: 'r1', label: 'Factible', barCls: 'primary', pctText: '29%', prob: 0.285 }]
		],
		[
			'a lower later chance keeps the better one',
			[scenario('a', 'r1', { probability: 0.8 }), scenario('b', 'r1', { probability: 0.3 })],
			[{ id: 'r1', label: 'Factible', barCls: 'primary', pctText: '80%', prob: 0.8 }]
		],
		[
			'rows by chance, ties in course order; scenarios without a course never count',
			[
				scenario('a', 'r3', { probability: 0.5 }),
				scenario('b', 'r2', { probability: 0.7 }),
				scenario('c', 'r1', { probability: 0.5 }),
				scenario('d', undefined, { probability: 0.9 })
			],
			[
				{ id: 'r2', label: 'Factible', barCls: 'primary', pctText: '70%', prob: 0.7 },
				{ id: 'r1', label: 'Factible', barCls: 'primary', pctText: '50%', prob: 0.5 },
				{ id: 'r3', label: 'Factible', barCls: 'primary', pctText: '50%', prob: 0.5 }
			]
		],
		['no course with scenarios', [], []]
	])('%s', (_, scenarios, rows) => {
		expect(rowsOf(scenarios)).toEqual(rows);
	});

	it('rows carry the course name and colour', () => {
		const [row] = probabilityRows(courses, (id) => (id === 'r2' ? [scenario('a', 'r2', null)] : []));
		expect([row.name, row.color]).toEqual(['Física', '#3b82f6']);
	});
});

describe('upcoming events', () => {
	const now = at('10:15:20');

	it.each([
		['today', '2026-06-01', true],
		['seven days ahead', '2026-06-08', true],
		['eight days ahead', '2026-06-09', false],
		['yesterday', '2026-05-31', false]
	])('an event dated %s is listed: %s', (_, date, listed) => {
		expect(upcomingRows([oneOff(date, '09:00')], now, lookup)).toHaveLength(listed ? 1 : 0);
	});

	it('weekly events never appear; rows go by date, one date in store order', () => {
		const later = oneOff('2026-06-05', '18:00', undefined, { title: 'B' });
		const first = oneOff('2026-06-03', undefined, undefined, { title: 'A' });
		const sameDay = oneOff('2026-06-05', '08:00', undefined, { title: 'C' });
		const rows = upcomingRows([later, weekly('10:00', '11:00'), first, sameDay], now, lookup);
		expect(rows.map((r) => r.title)).toEqual(['A', 'B', 'C']);
	});

	it.each([
		[{ date: '2026-06-01', title: 'Control', ramoId: 'r1' }, 'HOY', 1, 'Control', 'Cálculo', '#ef4444'],
		[{ date: '2026-06-05', category: 'entrega' }, 'VIE', 5, 'Entrega', null, 'var(--color-primary-100)'],
		[{ date: '2026-06-02', category: 'unknown', ramoId: 'gone' }, 'MAR', 2, 'Sin título', '', 'var(--color-primary-100)']
	])('row of %o', (extra, weekday, day, title, course, color) => {
		const [row] = upcomingRows([oneOff(extra.date, '10:00', undefined, extra)], now, lookup);
		expect([row.weekday, row.dayOfMonth, row.title, row.courseName, row.color]).toEqual([
			weekday,
			day,
			title,
			course,
			color
		]);
		expect(row.isToday).toBe(weekday === 'HOY');
	});

	it.each([
		['b4a7c0de-1111-4222-8333-444455556666', '/calendario/#b4a7c0de-1111-4222-8333-444455556666'],
		['examen final@uni.cl', '/calendario/#examen%20final%40uni.cl'],
		['clase-álgebra#2', '/calendario/#clase-%C3%A1lgebra%232']
	])('the link of entry %s is %s', (id, link) => {
		expect(calendarEntryLink(id)).toBe(link);
	});
});

describe('to-do summary', () => {
	const todo = (completed: boolean, ramoId?: string): Todo => ({
		text: 't',
		completed,
		ramoId,
		createdAt: '2026-06-01T12:00:00.000Z'
	});
	const summarise = (todos: Todo[]) =>
		todoSummary(
			todos,
			todos.filter((t) => t.completed),
			courses,
			byCourse(todos)
		);

	it('three to-dos with one done; one without a course counts under "Otros"', () => {
		const summary = summarise([todo(true, 'r2'), todo(false, 'r2'), todo(false)]);
		expect([summary.percent, summary.badge]).toEqual([33, '1/3']);
		expect(summary.ringDashOffset).toBeCloseTo(RING_CIRCUMFERENCE * 0.67);
		expect(summary.bars).toEqual([
			{ key: 'ramo:r2', name: 'Física', color: '#3b82f6', done: 1, total: 2 },
			{ key: 'otros', name: 'Otros', color: 'var(--color-content)', done: 0, total: 1 }
		]);
	});

	it.each([
		[[], 0, null, RING_CIRCUMFERENCE],
		[[todo(true), todo(true)], 100, '2/2', 0],
		[[todo(true), todo(false), todo(false, 'r1')], 33, '1/3', RING_CIRCUMFERENCE * 0.67]
	])('%o: %d %%, badge %s', (todos, percent, badge, offset) => {
		const summary = summarise(todos);
		expect([summary.percent, summary.badge]).toEqual([percent, badge]);
		expect(summary.ringDashOffset).toBeCloseTo(offset);
	});

	it('bars follow course order', () => {
		const bars = summarise([todo(false, 'r3'), todo(true, 'r1')]).bars.map((b) => b.name);
		expect(bars).toEqual(['Cálculo', 'Química']);
	});
});

describe('the clock', () => {
	afterEach(() => vi.useRealTimers());

	it('reads the time every second until stopped, not at once', () => {
		vi.useFakeTimers();
		let reading = 0;
		const seen: number[] = [];
		const stop = startClock(
			() => new Date(++reading),
			(d) => seen.push(d.getTime())
		);
		expect(seen).toEqual([]);
		vi.advanceTimersByTime(999);
		expect(seen).toEqual([]);
		vi.advanceTimersByTime(1);
		vi.advanceTimersByTime(1000);
		expect(seen).toEqual([1, 2]);
		stop();
		vi.advanceTimersByTime(5000);
		expect(seen).toEqual([1, 2]);
	});
});
