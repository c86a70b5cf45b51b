// From a calendar file's events to the candidates of the import preview, and from a
// chosen candidate to a schedule event.
import type { ScheduleEvent } from '$data';
import type { VCalendar, VEvent } from './model';
import { parseICalendar } from './reader';
import type { ICalDate, ICalDateTime } from './values';

export interface ImportCandidate {
	uid: string;
	title: string;
	category: 'book';
	selected: boolean;
	daysOfWeek?: number[];
	date?: string;
	startTime?: string;
	endTime?: string;
	location?: string;
	description?: string;
}

export interface ImportOptions {
	includeLocation: boolean;
	includeDescription: boolean;
}

const WEEKDAY_NUMBERS: Record<string, number> = { MO: 1, TU: 2, WE: 3, TH: 4, FR: 5, SA: 6, SU: 7 };
export const WEEKDAY_NAMES = ['Lun', 'Mar', 'Mié', 'Jue', 'Vie', 'Sáb', 'Dom'] as const;
/** Longest title and description an imported event keeps, in UTF-16 units. */
export const TEXT_LIMIT = 500;

const two = (n: number) => (n < 10 ? `0${n}` : String(n));

interface LocalDay {
	year: number;
	month: number;
	day: number;
}
interface LocalMoment extends LocalDay {
	hour: number;
	minute: number;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const isLeapYear = (year: number) => (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;

// Counted rather than asked of a Date: cheaper per event, and a Date reads years 0-99 as 1900-1999.
function isCalendarDay({ year, month, day }: LocalDay): boolean {
	if (!Number.isInteger(year) || !Number.isInteger(month) || !Number.isInteger(day) || month < 1 || month > 12 || day < 1) return false;
	return day <= (month === 2 && isLeapYear(year) ? 29 : MONTH_DAYS[month - 1]);
}

/**
 * A start or end as local wall-clock figures: UTC values are moved to the device's
 * zone, others are taken as written. A date-time whose time does not read counts as
 * its date alone; a value whose date is no calendar day counts as absent.
 */
function localValue(value: ICalDate | ICalDateTime | undefined): LocalDay | LocalMoment | undefined {
	if (!value || !isCalendarDay(value)) return undefined;
	const { year, month, day } = value;
	if (value.type === 'date') return { year, month, day };
	const { hour, minute } = value;
	const second = Number.isInteger(value.second) ? value.second : 0;
	const timeReads = Number.isInteger(hour) && Number.isInteger(minute) && hour <= 23 && minute <= 59 && hour >= 0 && minute >= 0;
	if (!timeReads) return { year, month, day };
	if (!value.utc) return { year, month, day, hour, minute };
	const local = new Date(Date.UTC(year, month - 1, day, hour, minute, second));
	return { year: local.getFullYear(), month: local.getMonth() + 1, day: local.getDate(), hour: local.getHours(), minute: local.getMinutes() };
}

const hasTime = (value: LocalDay | LocalMoment | undefined): value is LocalMoment => value !== undefined && 'hour' in value;
const dateText = ({ year, month, day }: LocalDay) => `${String(year).padStart(4, '0')}-${two(month)}-${two(day)}`;
const timeText = ({ hour, minute }: LocalMoment) => `${two(hour)}:${two(minute)}`;
const isoWeekday = ({ year, month, day }: LocalDay) => ((new Date(year, month - 1, day).getDay() + 6) % 7) + 1;

function copyTexts(candidate: ImportCandidate, event: VEvent) {
	if (event.location) candidate.location = event.location;
	if (event.description) candidate.description = event.description;
}

function toCandidate(event: VEvent, uid: string, year: number): ImportCandidate | null {
	const candidate: ImportCandidate = { uid, title: event.summary ?? '', category: 'book', selected: true };
	const start = localValue(event.dtstart);
	const end = localValue(event.dtend);
	const rule = event.rrules[0];
	if (rule?.freq === 'WEEKLY') {
		const days = rule.byday ? rule.byday.map((item) => WEEKDAY_NUMBERS[item.day]) : start ? [isoWeekday(start)] : [];
		// A repeated day would draw the class twice.
		candidate.daysOfWeek = days.filter((day, i) => days.indexOf(day) === i);
		if (hasTime(start) && hasTime(end)) {
			candidate.startTime = timeText(start);
			candidate.endTime = timeText(end);
		}
	} else if (rule) {
		if (start) {
			// 29 February from an earlier year falls on the 28th in a year without it.
			const day = isCalendarDay({ year, month: start.month, day: start.day }) ? start.day : 28;
			candidate.date = dateText({ year, month: start.month, day });
		}
	} else if (start) {
		candidate.date = dateText(start);
		if (hasTime(start)) {
			candidate.startTime = timeText(start);
			if (hasTime(end)) candidate.endTime = timeText(end);
		}
	}
	// Nothing would show, edit or delete an entry without a day.
	if (!candidate.date && !candidate.daysOfWeek?.length) return null;
	copyTexts(candidate, event);
	return candidate;
}

/** Events of a file that the list leaves out, by reason. */
export interface SkippedEvents {
	/** Without a UID (absent or empty). */
	noUid: number;
	/** With a UID but no day that reads: no start date, weekday or rule that gives one. */
	noDate: number;
}

export interface CalendarReading {
	candidates: ImportCandidate[];
	skipped: SkippedEvents;
}

/**
 * The candidates of a calendar's events and what was left out. A moved occurrence
 * (RECURRENCE-ID) gives way to its listed master; candidates that still share a UID are
 * listed once, the later one in the earlier one's place, since importing both would keep
 * only the later anyway.
 */
export function readCalendar(calendar: VCalendar, year: number): CalendarReading {
	const read: { candidate: ImportCandidate; override: boolean }[] = [];
	const masters = new Set<string>();
	const skipped: SkippedEvents = { noUid: 0, noDate: 0 };
	for (const event of calendar.events) {
		const uid = event.uid;
		if (!uid) {
			skipped.noUid++;
			continue;
		}
		const candidate = toCandidate(event, uid, year);
		if (!candidate) {
			skipped.noDate++;
			continue;
		}
		const override = event.getProperty('RECURRENCE-ID') !== undefined;
		if (!override) masters.add(uid);
		read.push({ candidate, override });
	}
	const byUid = new Map<string, number>();
	const candidates: ImportCandidate[] = [];
	for (const { candidate, override } of read) {
		if (override && masters.has(candidate.uid)) continue;
		putInPlace(candidates, byUid, candidate.uid, candidate);
	}
	return { candidates: mergeContiguousBlocks(candidates), skipped };
}

/** Appends `item`, or puts it where the earlier item of its key stands. */
function putInPlace<T>(list: T[], places: Map<string, number>, key: string, item: T): void {
	const earlier = places.get(key);
	if (earlier === undefined) {
		places.set(key, list.length);
		list.push(item);
	} else {
		list[earlier] = item;
	}
}

export function parseIcsEvents(text: string, year: number): ImportCandidate[] {
	return readCalendar(parseICalendar(text), year).candidates;
}

const minutes = (time: string) => Number(time.slice(0, 2)) * 60 + Number(time.slice(3, 5));

/** Joins timed blocks of one class that follow each other without a gap. */
export function mergeContiguousBlocks(candidates: ImportCandidate[]): ImportCandidate[] {
	// In list order: each untimed candidate on its own (a later one of the same UID in its
	// place), each class's group where its first block was.
	const slots: (ImportCandidate | ImportCandidate[])[] = [];
	const groups = new Map<string, ImportCandidate[]>();
	const untimed = new Map<string, number>();
	for (const candidate of candidates) {
		if (!candidate.startTime || !candidate.endTime) {
			putInPlace(slots, untimed, candidate.uid, candidate);
			continue;
		}
		const day = candidate.daysOfWeek?.[0] ?? candidate.date ?? '';
		const key = groupKey(candidate.title, candidate.location ?? '', candidate.description ?? '', String(day));
		const group = groups.get(key);
		if (group) group.push(candidate);
		else {
			const started = [candidate];
			groups.set(key, started);
			slots.push(started);
		}
	}
	const result: ImportCandidate[] = [];
	for (const slot of slots) {
		if (!Array.isArray(slot)) result.push(slot);
		else if (slot.length === 1) result.push(slot[0]);
		else joinBlocks(slot, result);
	}
	return result;
}

/**
 * One text for the fields a class's blocks share, the first three led by their length so that
 * no two sets of fields give the same text. One key per candidate: nested maps per field cost
 * three maps for each title seen once.
 */
function groupKey(title: string, location: string, description: string, day: string): string {
	return `${title.length}:${title}${location.length}:${location}${description.length}:${description}${day}`;
}

/** The blocks of one class on one day, joined where one ends as the next starts. */
function joinBlocks(group: ImportCandidate[], result: ImportCandidate[]): void {
	const ordered = group.map((c, i) => [c, i] as const).sort(([a, i], [b, j]) => minutes(a.startTime!) - minutes(b.startTime!) || i - j);
	let block = { ...ordered[0][0] };
	for (const [member] of ordered.slice(1)) {
		if (block.endTime === member.startTime) {
			block.endTime = member.endTime;
		} else {
			result.push(block);
			block = { ...member };
		}
	}
	result.push(block);
}

/** The description an event would get: location and notes as the options say. */
export function candidateDescription(candidate: ImportCandidate, options: ImportOptions): string[] {
	const parts: string[] = [];
	if (options.includeLocation && candidate.location) parts.push(candidate.location);
	if (options.includeDescription && candidate.description) parts.push(candidate.description);
	return parts;
}

/** Cuts a text to `limit` UTF-16 units without leaving half of a surrogate pair. */
function cutText(text: string, limit: number): string {
	if (text.length <= limit) return text;
	const last = text.charCodeAt(limit - 1);
	return text.slice(0, last >= 0xd800 && last <= 0xdbff ? limit - 1 : limit);
}

export function toScheduleEvent(candidate: ImportCandidate, options: ImportOptions): ScheduleEvent {
	// Candidates always carry their file's UID; the fallback is the same kind of id the app makes.
	// An event without a SUMMARY keeps its empty title rather than none.
	const event: ScheduleEvent = { id: candidate.uid || crypto.randomUUID(), title: cutText(candidate.title, TEXT_LIMIT), category: candidate.category };
	if (candidate.daysOfWeek) event.daysOfWeek = [...candidate.daysOfWeek];
	if (candidate.date) event.date = candidate.date;
	if (candidate.startTime) event.startTime = candidate.startTime;
	if (candidate.endTime) event.endTime = candidate.endTime;
	const parts = candidateDescription(candidate, options);
	if (parts.length > 0) event.description = cutText(parts.join('\n'), TEXT_LIMIT);
	return event;
}
