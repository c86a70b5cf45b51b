// What the dashboard's cards show, decided from the active semester's records and the clock.
import { addDays, addMonths, getDaysInMonth, startOfMonth } from 'date-fns';
import { dateText, minutesOf, safeColor, type Escenario, type Pair, type Ramo, type ScheduleEvent, type Todo } from '$data';
import { categoryIcon, type CategoryIcon, categoryLabels } from '$ui';
import { scenarioStatus, wholePercentText } from '../notas';

export const CLOCK_INTERVAL_MS = 1000;

/**
 * Reads the clock every second until the returned stop is called. The caller holds the first
 * reading, taken as it draws: a second one at once would draw everything that follows the clock
 * over again.
 */
export function startClock(read: () => Date, onTick: (value: Date) => void): () => void {
	const timer = setInterval(() => onTick(read()), CLOCK_INTERVAL_MS);
	return () => clearInterval(timer);
}

export type CourseLookup = (id: string) => Ramo | undefined;

const FALLBACK_COURSE_COLOR = 'var(--color-primary-100)';

/** Records grouped by course in one pass, so that each course's share is a lookup; store order is kept. */
export function byCourse<T extends { ramoId?: string }>(records: Iterable<T>): (ramoId: string) => readonly T[] {
	const groups = new Map<string, T[]>();
	for (const record of records) {
		if (record.ramoId === undefined) continue;
		const group = groups.get(record.ramoId);
		if (group) group.push(record);
		else groups.set(record.ramoId, [record]);
	}
	return (ramoId) => groups.get(ramoId) ?? [];
}

export function courseColor(lookup: CourseLookup, ramoId: string | undefined): string {
	const course = ramoId ? lookup(ramoId) : undefined;
	return course ? safeColor(course.color) : FALLBACK_COURSE_COLOR;
}

export function courseName(lookup: CourseLookup, ramoId: string | undefined): string {
	return (ramoId && lookup(ramoId)?.name) || '';
}

/**
 * A date format made at its first use: the page's first one loads the locale's data (some 20 ms
 * in this engine), which a start-up showing no widget never needs.
 */
function formatOnFirstUse(options: Intl.DateTimeFormatOptions): (date: Date) => string {
	let format: Intl.DateTimeFormat | null = null;
	return (date) => (format ??= new Intl.DateTimeFormat('es-ES', options)).format(date);
}

const clockFormat = formatOnFirstUse({ hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });

/** The clock badge: two-digit hour and minute. */
export function clockText(now: Date): string {
	return clockFormat(now);
}

// ---------------------------------------------------------------------------------------
// Next class

const isWeekly = (e: ScheduleEvent) => !!e.daysOfWeek?.length;

function startOf(e: ScheduleEvent): number {
	return minutesOf(e.startTime) ?? NaN;
}

/** Without an end time an event ends where it starts. */
function endOf(e: ScheduleEvent): number {
	return e.endTime ? (minutesOf(e.endTime) ?? NaN) : startOf(e);
}

function byStartText(a: ScheduleEvent, b: ScheduleEvent): number {
	const x = a.startTime!;
	const y = b.startTime!;
	return x < y ? -1 : x > y ? 1 : 0;
}

function weeklyFirstThenStart(a: ScheduleEvent, b: ScheduleEvent): number {
	return Number(isWeekly(b)) - Number(isWeekly(a)) || byStartText(a, b);
}

/** Today's timed events, weekly ones first, each kind by start time. */
export function classCandidates(eventsToday: readonly ScheduleEvent[]): ScheduleEvent[] {
	return eventsToday.filter((e) => !!e.startTime).sort(weeklyFirstThenStart);
}

/**
 * Events that overlap in time: each candidate joins the first group whose latest end lies
 * after its start. Members are ordered weekly first, then by start.
 */
export function overlapGroups(candidates: readonly ScheduleEvent[]): ScheduleEvent[][] {
	const groups: { members: ScheduleEvent[]; latestEnd: number }[] = [];
	for (const event of [...candidates].sort(byStartText)) {
		const group = groups.find((g) => g.latestEnd > startOf(event));
		if (group) {
			group.members.push(event);
			group.latestEnd = Math.max(group.latestEnd, endOf(event));
		} else {
			groups.push({ members: [event], latestEnd: endOf(event) });
		}
	}
	return groups.map((g) => g.members.sort(weeklyFirstThenStart));
}

export type NextClassMode = 'running' | 'upcoming' | 'done' | 'free';

export interface NextClassState {
	title: 'Ahora Mismo' | 'Próxima Clase' | 'Estado';
	mode: NextClassMode;
	/** The current event, else the next one. */
	focus: ScheduleEvent | null;
	/** The overlap group holding the focus event; empty without one. */
	group: ScheduleEvent[];
	/** Where the selection moves to whenever the focus event changes. */
	focusIndex: number;
}

interface Moment {
	minutes: number;
	seconds: number;
}

function momentOf(now: Date): Moment {
	return { minutes: now.getHours() * 60 + now.getMinutes(), seconds: now.getSeconds() };
}

export function nextClassState(eventsToday: readonly ScheduleEvent[], now: Date): NextClassState {
	const { minutes: m } = momentOf(now);
	const candidates = classCandidates(eventsToday);
	// Both searches run in weekly-first order, so a sooner one-off never displaces a weekly class.
	const current = candidates.find((e) => startOf(e) <= m && m < endOf(e)) ?? null;
	const next = candidates.find((e) => startOf(e) > m) ?? null;
	const focus = current ?? next;
	const group = focus
		? (overlapGroups(candidates).find((g) => g.some((e) => e.id === focus.id)) ?? [focus])
		: [];
	return {
		title: current ? 'Ahora Mismo' : next ? 'Próxima Clase' : 'Estado',
		mode: current ? 'running' : next ? 'upcoming' : candidates.length > 0 ? 'done' : 'free',
		focus,
		group,
		focusIndex: focus ? Math.max(0, group.findIndex((e) => e.id === focus.id)) : 0
	};
}

export function shownIndex(group: readonly unknown[], index: number): number {
	return Math.max(0, Math.min(index, group.length - 1));
}

export function browse(index: number, size: number, step: 1 | -1): number {
	return (index + step + size) % size;
}

export const SWIPE_THRESHOLD_PX = 40;

/** A swipe to the left shows the next member, to the right the previous one. */
export function swipeStep(startX: number, endX: number): 1 | -1 | 0 {
	const dx = endX - startX;
	if (dx < -SWIPE_THRESHOLD_PX) return 1;
	if (dx > SWIPE_THRESHOLD_PX) return -1;
	return 0;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Time left until a minute of the day, as "1h 04m", "44m 39s" or "59s". */
export function countdownText(targetMinutes: number, now: Date): string {
	const { minutes: m, seconds: s } = momentOf(now);
	const d = targetMinutes - m - 1;
	const h = Math.floor(d / 60);
	const r = d - 60 * Math.trunc(d / 60);
	const q = 59 - s;
	if (h > 0) return `${h}h ${pad2(r)}m`;
	if (r > 0) return `${r}m ${pad2(q)}s`;
	return `${q}s`;
}

/** Per cent of the event elapsed, 0..100. */
export function progressPercent(event: ScheduleEvent, now: Date): number {
	const { minutes: m } = momentOf(now);
	const start = startOf(event);
	const end = endOf(event);
	if (start === end) return m < start ? 0 : 100;
	return Math.min(100, Math.max(0, ((m - start) / (end - start)) * 100));
}

export interface ShownClass {
	event: ScheduleEvent;
	title: string;
	color: string;
	icon: CategoryIcon;
	/** "10:00 – 11:00" */
	timeRange: string;
	countdown: string;
	progress: number;
}

/** One member of the shown group in the view of the card's case. */
export function shownClass(
	event: ScheduleEvent,
	mode: 'running' | 'upcoming',
	now: Date,
	lookup: CourseLookup
): ShownClass {
	const target = mode === 'running' ? endOf(event) : startOf(event);
	return {
		event,
		title: event.title || courseName(lookup, event.ramoId) || 'Clase',
		color: courseColor(lookup, event.ramoId),
		icon: categoryIcon(event.category),
		timeRange: event.endTime ? `${event.startTime} – ${event.endTime}` : event.startTime!,
		countdown: countdownText(target, now),
		progress: mode === 'running' ? progressPercent(event, now) : 0
	};
}

// ---------------------------------------------------------------------------------------
// Monthly load

export const MONTH_OFFSET_LIMIT = 12;

export interface DayLoad {
	date: string;
	day: number;
	count: number;
}

/** The first day of the month of `now` moved by `offset` months. */
export function shownMonth(now: Date, offset: number): Date {
	return addMonths(startOfMonth(now), offset);
}

export function dayLoads(month: Date, eventsOn: (date: string) => readonly unknown[]): DayLoad[] {
	const loads: DayLoad[] = [];
	for (let day = 1; day <= getDaysInMonth(month); day++) {
		const date = dateText(new Date(month.getFullYear(), month.getMonth(), day));
		loads.push({ date, day, count: eventsOn(date).length });
	}
	return loads;
}

/**
 * The events active on each day of the month, in store order. An event without weekdays is
 * active on its date alone, so it is placed there; a weekly one is checked only on its date
 * and on the days of its weekdays (1 Monday .. 7 Sunday), as it can be active on no other.
 */
export function eventsByDay(
	month: Date,
	events: Iterable<ScheduleEvent>,
	isActiveOn: (event: ScheduleEvent, date: string) => boolean
): (date: string) => readonly ScheduleEvent[] {
	const days: { date: string; weekday: number; events: ScheduleEvent[] }[] = [];
	for (let day = 1; day <= getDaysInMonth(month); day++) {
		const value = new Date(month.getFullYear(), month.getMonth(), day);
		days.push({ date: dateText(value), weekday: value.getDay() || 7, events: [] });
	}
	const byDate = new Map(days.map((day) => [day.date, day.events]));
	for (const event of events) {
		const weekdays = event.daysOfWeek;
		if (weekdays?.length) {
			for (const day of days) {
				const candidate = day.date === event.date || weekdays.includes(day.weekday);
				if (candidate && isActiveOn(event, day.date)) day.events.push(event);
			}
		} else if (event.date !== undefined) {
			byDate.get(event.date)?.push(event);
		}
	}
	return (date) => byDate.get(date) ?? [];
}

const shortMonth = formatOnFirstUse({ month: 'short', year: 'numeric' });
const longMonth = formatOnFirstUse({ month: 'long', year: 'numeric' });

export function monthLabels(month: Date): { short: string; long: string } {
	return { short: shortMonth(month), long: longMonth(month) };
}

export const CHART = { width: 1000, height: 160, x0: 10, x1: 995, y0: 8, y1: 138, labelY: 156 } as const;
const PLOT_W = CHART.x1 - CHART.x0;
const PLOT_H = CHART.y1 - CHART.y0;

export interface ChartPoint {
	x: number;
	y: number;
}

export interface LoadChart {
	max: number;
	points: ChartPoint[];
	/** The polyline's points attribute. */
	line: string;
	/** The area polygon's points attribute: from the base at the left to the base at the right. */
	area: string;
	/** One per labelled level (see `chartLevels`). */
	gridYs: number[];
	dots: ChartPoint[];
	dayLabels: { x: number; text: string; anchor: 'start' | 'middle' | 'end' }[];
	/** Level labels, each with its vertical centre in per cent of the chart's height. */
	levels: { level: number; topPercent: number }[];
	/** The today line; null outside the current month. */
	todayX: number | null;
}

function dayX(i: number, n: number): number {
	return i === 0 ? CHART.x0 : CHART.x0 + (i / (n - 1)) * PLOT_W;
}

const pointsAttr = (points: ChartPoint[]) => points.map((p) => `${p.x},${p.y}`).join(' ');

// Beyond this many steps the 9 px level labels would overlap in the chart's height.
const MOST_LEVEL_STEPS = 10;

/**
 * The labelled levels 0..max: every level up to ten, beyond that every multiple of the smallest
 * step of 1, 2 or 5 times a power of ten that keeps to ten steps. A day with hundreds of
 * imported events would otherwise draw hundreds of stacked labels and grid lines.
 */
export function chartLevels(max: number): number[] {
	const step = levelStep(max);
	return Array.from({ length: Math.floor(max / step) + 1 }, (_, i) => i * step);
}

function levelStep(max: number): number {
	for (let scale = 1; ; scale *= 10)
		for (const k of [1, 2, 5]) if (max / (k * scale) <= MOST_LEVEL_STEPS) return k * scale;
}

/** `today` is the day of the month when the shown month is the current one. */
export function loadChart(loads: readonly DayLoad[], today: number | null): LoadChart {
	const n = loads.length;
	const max = Math.max(1, ...loads.map((l) => l.count));
	const levelY = (value: number) => CHART.y1 - (value / max) * PLOT_H;
	const points = loads.map((l, i) => ({ x: dayX(i, n), y: levelY(l.count) }));
	const levelList = chartLevels(max);
	return {
		max,
		points,
		line: pointsAttr(points),
		area: pointsAttr([{ x: CHART.x0, y: CHART.y1 }, ...points, { x: CHART.x1, y: CHART.y1 }]),
		gridYs: levelList.map(levelY),
		// The end dots are pulled in so that they are not cut by the view box.
		dots: points.map((p, i) => ({ x: i === 0 ? 12 : i === n - 1 ? 993 : p.x, y: p.y })),
		dayLabels: loads.map((l, i) => ({
			x: points[i].x,
			text: String(l.day),
			anchor: i === 0 ? 'start' : i === n - 1 ? 'end' : 'middle'
		})),
		levels: levelList.map((level) => ({ level, topPercent: (levelY(level) / CHART.height) * 100 })),
		todayX: today === null ? null : dayX(today - 1, n)
	};
}

/** Scroll position that centres the today line in the box, kept inside the content. */
export function todayScrollLeft(todayPx: number, contentWidth: number, boxWidth: number): number {
	return Math.max(0, Math.min(todayPx - boxWidth / 2, contentWidth - boxWidth));
}

// ---------------------------------------------------------------------------------------
// Pass probabilities

export type ProbabilityBar = 'track' | 'success' | 'primary' | 'error';

export interface ProbabilityRow {
	id: string;
	name: string;
	color: string;
	prob: number;
	label: 'Garantizado' | 'Factible' | 'No factible' | 'Sin datos';
	barCls: ProbabilityBar;
	pctText: string;
}

/** A probability that is not a finite number (a stored NaN reads back as null) counts as 0. */
function probabilityOf(e: Escenario): number {
	const p = e.lastResult?.probability;
	return typeof p === 'number' && Number.isFinite(p) ? p : 0;
}

/** One row per course with scenarios, the best scenario's chance first. */
export function probabilityRows(
	courses: readonly Pair<Ramo>[],
	scenariosOf: (ramoId: string) => readonly Escenario[]
): ProbabilityRow[] {
	const rows: ProbabilityRow[] = [];
	for (const [id, ramo] of courses) {
		const scenarios = scenariosOf(id);
		if (scenarios.length === 0) continue;
		let row: ProbabilityRow = {
			id,
			name: ramo.name,
			color: safeColor(ramo.color),
			prob: 0,
			label: 'Sin datos',
			barCls: 'track',
			pctText: '—'
		};
		for (const scenario of scenarios) {
			const label = scenarioStatus(scenario.lastResult);
			if (label === 'Garantizado') {
				row = { ...row, prob: 1, label, barCls: 'success', pctText: '100%' };
				break;
			}
			if (label === 'Sin datos') continue;
			const p = probabilityOf(scenario);
			// Of equal chances the later scenario wins.
			if (p >= row.prob) {
				row = {
					...row,
					prob: p,
					label,
					barCls: label === 'Factible' ? 'primary' : 'error',
					pctText: wholePercentText(p)
				};
			}
		}
		rows.push(row);
	}
	// A stable sort: equal chances keep course order.
	return rows.sort((a, b) => b.prob - a.prob);
}

// ---------------------------------------------------------------------------------------
// Upcoming events

export const UPCOMING_DAYS = 7;

export interface UpcomingRow {
	event: ScheduleEvent;
	weekday: string;
	isToday: boolean;
	dayOfMonth: number;
	title: string;
	courseName: string | null;
	color: string;
	icon: CategoryIcon;
}

function categoryLabel(category: string): string | undefined {
	return Object.hasOwn(categoryLabels, category) ? categoryLabels[category] : undefined;
}

const weekdayFormat = formatOnFirstUse({ weekday: 'short' });

/** Midnight of a `YYYY-MM-DD` day, local time. */
export function localDay(date: string): Date {
	const [y, m, d] = date.split('-').map(Number);
	return new Date(y, m - 1, d);
}

/** One-off events from today to seven days ahead, both included, by date. */
export function upcomingRows(
	oneOff: readonly ScheduleEvent[],
	now: Date,
	lookup: CourseLookup
): UpcomingRow[] {
	const today = dateText(now);
	const limit = dateText(addDays(now, UPCOMING_DAYS));
	return oneOff
		.filter((e) => !!e.date && today <= e.date && e.date <= limit)
		.sort((a, b) => (a.date! < b.date! ? -1 : a.date! > b.date! ? 1 : 0))
		.map((event) => {
			const day = localDay(event.date!);
			const isToday = event.date === today;
			return {
				event,
				weekday: isToday ? 'HOY' : weekdayFormat(day).toUpperCase(),
				isToday,
				dayOfMonth: day.getDate(),
				title: event.title || categoryLabel(event.category) || 'Sin título',
				courseName: event.ramoId ? courseName(lookup, event.ramoId) : null,
				color: courseColor(lookup, event.ramoId),
				icon: categoryIcon(event.category)
			};
		});
}

/** The calendar's entry link; ids from calendar files may hold spaces or accents. */
export function calendarEntryLink(id: string): string {
	return `/calendario/#${encodeURIComponent(id)}`;
}

// ---------------------------------------------------------------------------------------
// Pending summary

export const RING_RADIUS = 36;
export const RING_CIRCUMFERENCE = 2 * Math.PI * RING_RADIUS;

export interface TodoBar {
	/** Unique among the bars: course names may repeat, and a course may be named "Otros". */
	key: string;
	name: string;
	color: string;
	done: number;
	total: number;
}

export interface TodoSummary {
	total: number;
	done: number;
	percent: number;
	/** "1/3"; null without to-dos. */
	badge: string | null;
	ringDashOffset: number;
	bars: TodoBar[];
}

function barOf(key: string, name: string, color: string, todos: readonly Todo[]): TodoBar {
	return { key, name, color, done: todos.filter((t) => t.completed).length, total: todos.length };
}

export function todoSummary(
	todos: readonly Todo[],
	completed: readonly Todo[],
	courses: readonly Pair<Ramo>[],
	todosOf: (ramoId: string) => readonly Todo[]
): TodoSummary {
	const total = todos.length;
	const done = completed.length;
	const percent = total === 0 ? 0 : Math.round((done / total) * 100);
	const bars: TodoBar[] = [];
	for (const [id, ramo] of courses) {
		const own = todosOf(id);
		if (own.length > 0) bars.push(barOf(`ramo:${id}`, ramo.name, safeColor(ramo.color), own));
	}
	const withoutCourse = todos.filter((t) => !t.ramoId);
	if (withoutCourse.length > 0) bars.push(barOf('otros', 'Otros', 'var(--color-content)', withoutCourse));
	return {
		total,
		done,
		percent,
		badge: total > 0 ? `${done}/${total}` : null,
		ringDashOffset: RING_CIRCUMFERENCE * (1 - percent / 100),
		bars
	};
}
