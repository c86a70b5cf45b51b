// The weekly timetable's arithmetic: weeks, blocks, lanes and where everything is drawn.
import { addDays, startOfISOWeek } from 'date-fns';
import { dateText, minutesOf, safeColor, type Ramo, type ScheduleEvent } from '$data';

export const FIRST_HOUR = 7;
export const LAST_HOUR = 23;
const FIRST_MINUTE = FIRST_HOUR * 60;
const GRID_MINUTES = (LAST_HOUR - FIRST_HOUR) * 60;

export const NORMAL_TOP_MARGIN = 20;
const NORMAL_BOTTOM_MARGIN = 80;
export const ROTATED_LANE_TOP = 20;
export const ROTATED_LANE_GAP = 14;
export const ROTATED_LABEL_WIDTH = 56;
export const ROTATED_MIN_BLOCK_WIDTH = 30;
/** Height in the normal view of an entry whose end precedes its start. */
export const REVERSED_BLOCK_HEIGHT = 30;

export const NO_COURSE_COLOR = '#64748b';
export const NO_COURSE_NAME = 'Sin Ramo';
const SHORT_DAY_NAMES = ['Lun', 'Mar', 'Mié', 'Jue', 'Vie', 'Sáb', 'Dom'] as const;

export type Orientation = 'normal' | 'rotated';

export interface Metrics {
	normalPxPerMin: number;
	normalGridHeight: number;
	rotatedPxPerMin: number;
	trackWidth: number;
	laneHeight: number;
	minRowHeight: number;
}

/** The window counts as small below 768 px. */
export function metricsFor(windowWidth: number): Metrics {
	const small = windowWidth < 768;
	const normalPxPerMin = small ? 1.5 : 2;
	const rotatedPxPerMin = small ? 1.2 : 1.5;
	return {
		normalPxPerMin,
		normalGridHeight: NORMAL_TOP_MARGIN + GRID_MINUTES * normalPxPerMin + NORMAL_BOTTOM_MARGIN,
		rotatedPxPerMin,
		trackWidth: GRID_MINUTES * rotatedPxPerMin,
		laneHeight: small ? 64 : 76,
		minRowHeight: small ? 70 : 96
	};
}

// Date texts are local days; noon keeps clear of any daylight-saving jump at midnight.
function noonOf(dateText: string): Date {
	const [y, m, d] = dateText.split('-').map(Number);
	return new Date(y, m - 1, d, 12);
}

/** The Monday of the week holding the date. */
export function weekStartOf(date: Date): string {
	return dateText(startOfISOWeek(date));
}

export function previousWeek(weekStart: string): string {
	return weekStartOf(addDays(noonOf(weekStart), -7));
}

export function nextWeek(weekStart: string): string {
	return weekStartOf(addDays(noonOf(weekStart), 7));
}

export interface WeekDay {
	/** 1 = Monday … 7 = Sunday. */
	weekday: number;
	date: string;
	shortName: string;
	dayOfMonth: number;
}

export function weekDays(weekStart: string): WeekDay[] {
	const monday = noonOf(weekStart);
	return SHORT_DAY_NAMES.map((shortName, n) => {
		const day = addDays(monday, n);
		return { weekday: n + 1, date: dateText(day), shortName, dayOfMonth: day.getDate() };
	});
}

const labelFormat = new Intl.DateTimeFormat('es-ES', { day: 'numeric', month: 'short' });

/** "2 mar – 8 mar". */
export function weekLabel(weekStart: string): string {
	const monday = noonOf(weekStart);
	return `${labelFormat.format(monday)} – ${labelFormat.format(addDays(monday, 6))}`;
}


export interface TimetableBlock {
	id: string;
	/**
	 * Unique within a day: `id` is not, as a one-off entry's own id (a calendar UID such as
	 * "X-1") can equal a weekly entry's id and weekday.
	 */
	key: string;
	startMin: number;
	endMin: number;
	color: string;
	ramoName: string;
	lane: number;
	maxLanes: number;
	event: ScheduleEvent;
	category: string;
	title?: string;
	startTime: string;
	/** Absent or empty when the entry has no end; the block then lasts an hour. */
	endTime?: string;
}

export interface BlockSources {
	recurring: readonly ScheduleEvent[];
	oneOff: readonly ScheduleEvent[];
	showCalendarEvents: boolean;
	isActiveOnDate: (event: ScheduleEvent, date: string) => boolean;
	ramo: (id: string) => Ramo | undefined;
}

function blockOf(event: ScheduleEvent, id: string, key: string, startMin: number, ramo: BlockSources['ramo']): TimetableBlock {
	const course = event.ramoId !== undefined ? ramo(event.ramoId) : undefined;
	return {
		id,
		key,
		startMin,
		endMin: minutesOf(event.endTime) ?? startMin + 60,
		color: course ? safeColor(course.color) : NO_COURSE_COLOR,
		ramoName: course?.name ?? NO_COURSE_NAME,
		lane: 0,
		maxLanes: 1,
		event,
		category: event.category,
		title: event.title,
		startTime: event.startTime ?? '',
		endTime: event.endTime
	};
}

/** Each shown day's blocks (index 0 = Monday), sorted by start and packed into lanes. */
export function weekBlocks(days: readonly WeekDay[], sources: BlockSources): TimetableBlock[][] {
	const perDay: TimetableBlock[][] = days.map(() => []);
	for (const event of sources.recurring) {
		const startMin = minutesOf(event.startTime);
		if (startMin === null) continue;
		// A weekday listed twice still gives one block that day.
		for (const weekday of new Set(event.daysOfWeek ?? [])) {
			const index = days.findIndex((d) => d.weekday === weekday);
			if (index < 0 || !sources.isActiveOnDate(event, days[index].date)) continue;
			perDay[index].push(blockOf(event, `${event.id}-${weekday}`, `weekly:${event.id}`, startMin, sources.ramo));
		}
	}
	if (sources.showCalendarEvents) {
		for (const event of sources.oneOff) {
			const index = days.findIndex((d) => d.date === event.date);
			const startMin = minutesOf(event.startTime);
			if (index < 0 || startMin === null) continue;
			perDay[index].push(blockOf(event, event.id, `once:${event.id}`, startMin, sources.ramo));
		}
	}
	for (const blocks of perDay) {
		blocks.sort((a, b) => a.startMin - b.startMin);
		packLanes(blocks);
	}
	return perDay;
}

/**
 * Gives each block of one day, sorted by start, its lane and its cluster's lane
 * count. Blocks that merely touch do not overlap.
 */
export function packLanes(blocks: TimetableBlock[]): void {
	const active = new Map<number, TimetableBlock>();
	let cluster: TimetableBlock[] = [];
	let width = 0;
	const close = () => {
		for (const b of cluster) b.maxLanes = Math.max(1, width);
		cluster = [];
		width = 0;
	};
	for (const block of blocks) {
		for (const [lane, other] of active) if (other.endMin <= block.startMin) active.delete(lane);
		if (active.size === 0 && cluster.length) close();
		let lane = 0;
		while (active.has(lane)) lane++;
		block.lane = lane;
		active.set(lane, block);
		cluster.push(block);
		width = Math.max(width, active.size);
	}
	if (cluster.length) close();
}

export interface NormalPlacement {
	top: number;
	height: number;
	/** Per cent of the day column. */
	width: number;
	left: number;
}

export function normalPlacement(block: TimetableBlock, m: Metrics): NormalPlacement {
	const duration = block.endMin - block.startMin;
	const width = 100 / block.maxLanes;
	return {
		top: NORMAL_TOP_MARGIN + (block.startMin - FIRST_MINUTE) * m.normalPxPerMin,
		height: duration < 0 ? REVERSED_BLOCK_HEIGHT : duration * m.normalPxPerMin,
		width,
		left: block.lane * width
	};
}

export interface RotatedPlacement {
	left: number;
	width: number;
	top: number;
	height: number;
}

export function rotatedPlacement(block: TimetableBlock, m: Metrics): RotatedPlacement {
	return {
		left: (block.startMin - FIRST_MINUTE) * m.rotatedPxPerMin,
		width: Math.max((block.endMin - block.startMin) * m.rotatedPxPerMin, ROTATED_MIN_BLOCK_WIDTH),
		top: ROTATED_LANE_TOP + block.lane * (m.laneHeight + ROTATED_LANE_GAP),
		height: m.laneHeight
	};
}

export function rotatedRowHeight(blocks: readonly TimetableBlock[], m: Metrics): number {
	const lanes = blocks.reduce((most, b) => Math.max(most, b.maxLanes), 0);
	if (lanes === 0) return m.minRowHeight;
	return Math.max(m.minRowHeight, lanes * m.laneHeight + (lanes - 1) * ROTATED_LANE_GAP + 40);
}

export function minuteOfDay(time: Date): number {
	return time.getHours() * 60 + time.getMinutes();
}

/**
 * Where the now-line lies: px from the grid's top (normal) or from the track's
 * start (rotated); null when it falls outside the drawn hours.
 */
export function nowLineOffset(minute: number, orientation: Orientation, m: Metrics): number | null {
	if (orientation === 'normal') {
		const top = NORMAL_TOP_MARGIN + (minute - FIRST_MINUTE) * m.normalPxPerMin;
		return top > 0 && top < m.normalGridHeight ? top : null;
	}
	const left = (minute - FIRST_MINUTE) * m.rotatedPxPerMin;
	return left > 0 && left < m.trackWidth ? left : null;
}

/** Px from the grid's top of the mark at hour h and minute min in the normal view. */
export function markTop(hour: number, minute: number, m: Metrics): number {
	return NORMAL_TOP_MARGIN + (hour * 60 + minute - FIRST_MINUTE) * m.normalPxPerMin;
}

/** The 33 half-hour marks from 07:00 to 23:00. */
export const HALF_HOUR_MARKS: readonly { hour: number; minute: number; label: string }[] = Array.from(
	{ length: (LAST_HOUR - FIRST_HOUR) * 2 + 1 },
	(_, i) => {
		const hour = FIRST_HOUR + Math.floor(i / 2);
		const minute = (i % 2) * 30;
		return { hour, minute, label: `${String(hour).padStart(2, '0')}:${minute ? '30' : '00'}` };
	}
);

/** Offset of hour h on the rotated view's track. */
export function hourLeft(hour: number, m: Metrics): number {
	return (hour * 60 - FIRST_MINUTE) * m.rotatedPxPerMin;
}
