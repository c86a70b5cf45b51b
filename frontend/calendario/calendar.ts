// What the month calendar shows, decided apart from the components that draw it.
// Day stepping always moves local calendar days, so a daylight-saving change
// never repeats or skips a date.
import {
	addDays,
	eachDayOfInterval,
	endOfMonth,
	endOfWeek,
	format,
	getISODay,
	parse,
	startOfDay,
	startOfMonth,
	startOfWeek
} from 'date-fns';
import { dateText, safeColor, type Pair, type Ramo, type ScheduleEvent } from '$data';

/** The schedule collection as the calendar reads it. */
export interface ScheduleReader {
	list(): Pair<ScheduleEvent>[];
	get(id: string): ScheduleEvent | undefined;
	getByDate(date: string): ScheduleEvent[];
	isActiveOnDate(entry: ScheduleEvent, date: string): boolean;
}

export interface CourseReader {
	get(id: string): Ramo | undefined;
}

export interface MonthCell {
	/** "YYYY-MM-DD" */
	date: string;
	day: number;
	/** False for the neighbouring months' days that fill the first and last rows. */
	inMonth: boolean;
}

const DATE_FORMAT = 'yyyy-MM-dd';

/** The local midnight of a date text. */
export function parseDateText(text: string): Date {
	return parse(text, DATE_FORMAT, new Date(0));
}

export function isDateText(text: string): boolean {
	return /^\d{4}-\d{2}-\d{2}$/.test(text) && !Number.isNaN(parseDateText(text).getTime());
}

/** Monday-first weeks covering month `month` (1-12) of `year`, with the neighbouring days that fill them. */
export function monthCells(year: number, month: number): MonthCell[][] {
	const first = new Date(year, month - 1, 1);
	const days = eachDayOfInterval({
		start: startOfWeek(first, { weekStartsOn: 1 }),
		end: endOfWeek(endOfMonth(first), { weekStartsOn: 1 })
	});
	const rows: MonthCell[][] = [];
	for (let i = 0; i < days.length; i += 7) {
		rows.push(
			days.slice(i, i + 7).map((d) => ({
				date: dateText(d),
				day: d.getDate(),
				inMonth: d.getMonth() === first.getMonth()
			}))
		);
	}
	return rows;
}

/** The month one step before (-1) or after (+1), across year ends. */
export function stepMonth(year: number, month: number, step: -1 | 1): { year: number; month: number } {
	const d = new Date(year, month - 1 + step, 1);
	return { year: d.getFullYear(), month: d.getMonth() + 1 };
}

const monthTitleFormat = new Intl.DateTimeFormat('es-ES', { month: 'long', year: 'numeric' });

/** "junio de 2026" */
export function monthTitle(year: number, month: number): string {
	return monthTitleFormat.format(new Date(year, month - 1, 1));
}

export const WEEKDAY_HEADERS = ['Lun', 'Mar', 'Mié', 'Jue', 'Vie', 'Sáb', 'Dom'] as const;

const dayTitleFormat = new Intl.DateTimeFormat('es-ES', { weekday: 'long', day: 'numeric', month: 'long' });

/** "Lunes, 15 De Junio": every word starts in upper case. */
export function dayTitle(date: string): string {
	return dayTitleFormat
		.format(parseDateText(date))
		.replace(/(^|\s)(\p{L})/gu, (_, space: string, letter: string) => space + letter.toUpperCase());
}

export function isWeekly(entry: ScheduleEvent): boolean {
	return !!entry.daysOfWeek?.length;
}

/** An empty time text counts as no time. */
function hasStart(entry: ScheduleEvent): entry is ScheduleEvent & { startTime: string } {
	return !!entry.startTime;
}

function hourOf(time: string): number {
	return Number(time.split(':')[0]);
}

/** The schedule in collection order, narrowed to one course when one is chosen. */
export function filteredEntries(schedule: ScheduleReader, ramoId: string | null): ScheduleEvent[] {
	const all = schedule.list().map(([, entry]) => entry);
	return ramoId === null ? all : all.filter((e) => e.ramoId === ramoId);
}

/** What the month grid and the list show: weekly entries only while "Horarios" is on. */
export function shownEntries(filtered: ScheduleEvent[], showHorarios: boolean): ScheduleEvent[] {
	return showHorarios ? filtered : filtered.filter((e) => !!e.date);
}

/** The entries of the selected day, for the day panel and the timeline. */
export function dayEntries(
	schedule: ScheduleReader,
	date: string | null,
	ramoId: string | null,
	showHorarios: boolean
): ScheduleEvent[] {
	if (date === null) return [];
	return schedule
		.getByDate(date)
		.filter((e) => (ramoId === null || e.ramoId === ramoId) && (showHorarios || !!e.date));
}

/**
 * Each grid cell's entries, in list order, from one pass over the shown entries: a one-off entry
 * goes to its own day's cell; only a weekly entry is checked against the cells of its weekdays.
 */
export function monthEntries(
	schedule: Pick<ScheduleReader, 'isActiveOnDate'>,
	shown: readonly ScheduleEvent[],
	rows: readonly MonthCell[][]
): Map<string, ScheduleEvent[]> {
	const byDate = new Map<string, ScheduleEvent[]>();
	for (const row of rows) for (const cell of row) byDate.set(cell.date, []);
	for (const entry of shown) {
		if (!isWeekly(entry)) {
			if (entry.date !== undefined) byDate.get(entry.date)?.push(entry);
			continue;
		}
		// Rows run Monday to Sunday, so a cell's place in its row is its ISO weekday less one.
		for (const row of rows) {
			row.forEach((cell, index) => {
				const candidate = entry.date === cell.date || entry.daysOfWeek!.includes(index + 1);
				if (candidate && schedule.isActiveOnDate(entry, cell.date)) byDate.get(cell.date)!.push(entry);
			});
		}
	}
	return byDate;
}

export const CELL_ICON_LIMIT = 5;

/** The icons a cell draws and the "+n" text beyond them ("" when all fit). */
export function cellIcons(entries: ScheduleEvent[]): { icons: ScheduleEvent[]; more: string } {
	const beyond = entries.length - CELL_ICON_LIMIT;
	return { icons: entries.slice(0, CELL_ICON_LIMIT), more: beyond > 0 ? `+${beyond}` : '' };
}

/** Timed entries first by start time, then the untimed ones in their given order. */
export function dayPanelOrder(entries: ScheduleEvent[]): ScheduleEvent[] {
	const timed = entries.filter(hasStart).sort((a, b) => compareText(a.startTime, b.startTime));
	return [...timed, ...entries.filter((e) => !hasStart(e))];
}

function compareText(a: string, b: string): number {
	return a < b ? -1 : a > b ? 1 : 0;
}

export interface TimelineRow {
	hour: number;
	/** "08" */
	label: string;
	entries: ScheduleEvent[];
}

/**
 * One row per hour around the day's timed entries, each holding the entries that
 * start in it. The range never leaves out an entry's own start hour, so an entry
 * crossing midnight or starting before six keeps its row.
 */
export function timelineRows(entries: ScheduleEvent[]): TimelineRow[] {
	const timed = entries.filter(hasStart);
	let from = 6;
	let to = 23;
	if (timed.length > 0) {
		const starts = timed.map((e) => hourOf(e.startTime));
		const ends = timed.map((e) => (e.endTime ? hourOf(e.endTime) : hourOf(e.startTime)));
		const first = Math.min(...starts);
		const last = Math.max(...ends, ...starts);
		from = Math.min(first, Math.max(6, first - 1));
		to = Math.min(23, last + 1);
	}
	const rows: TimelineRow[] = [];
	for (let hour = from; hour <= to; hour++) {
		rows.push({
			hour,
			label: String(hour).padStart(2, '0'),
			entries: timed.filter((e) => hourOf(e.startTime) === hour)
		});
	}
	return rows;
}

/** "08:00–09:30", or the start alone without an end; "" for an untimed entry. */
export function timeRange(entry: ScheduleEvent): string {
	if (!hasStart(entry)) return '';
	return entry.endTime ? `${entry.startTime}–${entry.endTime}` : entry.startTime;
}

/** The list's time cell: "08:00— 09:30", the start alone, or "—" without a start. */
export function listTime(entry: ScheduleEvent): string {
	if (!hasStart(entry)) return '—';
	return entry.endTime ? `${entry.startTime}— ${entry.endTime}` : entry.startTime;
}

export const PRIMARY_COLOR = 'var(--color-primary-100)';

/** The entry's course colour, else the primary colour. */
export function entryColor(entry: ScheduleEvent, ramos: CourseReader): string {
	const course = entry.ramoId ? ramos.get(entry.ramoId) : undefined;
	return course ? safeColor(course.color) : PRIMARY_COLOR;
}

/** A colour at alpha 0x15: two hex digits on a course colour, a mix for a theme token. */
export function faintTint(color: string): string {
	return color.startsWith('#') ? `${color}15` : `color-mix(in srgb, ${color} ${(21 / 255) * 100}%, transparent)`;
}

/** Title in the day panel and the timeline. */
export function entryTitle(entry: ScheduleEvent, ramos: CourseReader): string {
	return entry.title || (entry.ramoId && ramos.get(entry.ramoId)?.name) || 'Evento';
}

export function listTitle(entry: ScheduleEvent): string {
	return entry.title || 'Sin título';
}

export interface ListRow {
	entry: ScheduleEvent;
	date: string;
	/** "Dom 7/6" */
	label: string;
}

export const LIST_DAYS = 28;
export const LIST_ROWS_PER_ENTRY = 20;
const SHORT_WEEKDAYS = ['Dom', 'Lun', 'Mar', 'Mié', 'Jue', 'Vie', 'Sáb'] as const;

function rowLabel(day: Date): string {
	return `${SHORT_WEEKDAYS[day.getDay()]} ${day.getDate()}/${day.getMonth() + 1}`;
}

function weeklyDays(entry: ScheduleEvent, today: Date): Date[] {
	const days = entry.daysOfWeek ?? [];
	const rangeStart = parseDateText(entry.recurrenceStart || '1970-01-01');
	const rangeEnd = addDays(parseDateText(entry.recurrenceEnd || '2099-12-31'), 1);
	const taken: Date[] = [];
	for (let i = 0, day = startOfDay(today); i < LIST_DAYS; i++, day = addDays(day, 1)) {
		if (day >= rangeEnd || taken.length === LIST_ROWS_PER_ENTRY) break;
		if (day >= rangeStart && days.includes(getISODay(day))) taken.push(day);
	}
	return taken;
}

/** Every one-off entry, and each weekly entry's days among the 28 from today, in date and time order. */
export function listRows(entries: ScheduleEvent[], today: Date): ListRow[] {
	const rows: ListRow[] = [];
	for (const entry of entries) {
		if (isWeekly(entry)) {
			for (const day of weeklyDays(entry, today)) rows.push({ entry, date: dateText(day), label: rowLabel(day) });
		} else if (entry.date) {
			rows.push({ entry, date: entry.date, label: rowLabel(parseDateText(entry.date)) });
		}
	}
	return rows.sort(
		(a, b) => compareText(a.date, b.date) || compareText(a.entry.startTime || '', b.entry.startTime || '')
	);
}

export const LINK_DAYS = 60;

/** The entry id a fragment names: decoded when it decodes, else as written; null for none. */
export function fragmentId(hash: string): string | null {
	const raw = hash.startsWith('#') ? hash.slice(1) : hash;
	if (raw === '') return null;
	try {
		return decodeURIComponent(raw);
	} catch {
		return raw;
	}
}

/** The day a link to an entry selects, or null when no entry has that id. */
export function linkedDay(schedule: ScheduleReader, id: string, today: Date): string | null {
	const entry = schedule.get(id) ?? schedule.list().find(([, e]) => e.id === id)?.[1];
	if (!entry) return null;
	if (!isWeekly(entry)) return entry.date ?? null;
	const start = startOfDay(today);
	for (let i = 0; i < LINK_DAYS; i++) {
		const day = addDays(start, i);
		if (entry.daysOfWeek!.includes(getISODay(day))) return dateText(day);
	}
	return dateText(start);
}
