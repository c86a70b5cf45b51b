// Form state of the two schedule editors and the entry each hands to its caller.
import { safeColor, type Pair, type Ramo, type ScheduleEvent } from '$data';

type EntryFields = Omit<ScheduleEvent, 'id'>;

/**
 * An edited entry as the editors hand it over: every key the editor owns is
 * present, and a key holding `undefined` means "no value" (the caller removes
 * the stored field). `id` is absent for a new entry.
 */
export type EditedEntry = { id?: string } & { [K in keyof EntryFields]?: EntryFields[K] };

export interface OneOffForm {
	title: string;
	category: string;
	/** The chosen course's id; '' for none. */
	ramoId: string;
	date: string;
	timeOn: boolean;
	startTime: string;
	endTime: string;
	notes: string;
}

export interface WeeklyForm {
	title: string;
	category: string;
	ramoId: string;
	days: number[];
	startTime: string;
	endTime: string;
	notes: string;
	rangeOn: boolean;
	rangeStart: string;
	rangeEnd: string;
}

export const NOTES_MAX_LENGTH = 500;
export const WEEKDAY_LETTERS = ['L', 'M', 'X', 'J', 'V', 'S', 'D'] as const;

export function oneOffForm(event?: ScheduleEvent, prefillDate?: string): OneOffForm {
	return {
		title: event?.title ?? '',
		category: event?.category ?? 'other',
		ramoId: event?.ramoId ?? '',
		date: event?.date ?? prefillDate ?? '',
		timeOn: !!(event?.startTime || event?.endTime),
		startTime: event?.startTime ?? '',
		endTime: event?.endTime ?? '',
		notes: event?.description ?? ''
	};
}

export function weeklyForm(event?: ScheduleEvent, prefillDay?: number): WeeklyForm {
	const stored = event?.daysOfWeek;
	return {
		title: event?.title ?? '',
		category: event?.category ?? 'exam',
		ramoId: event?.ramoId ?? '',
		// A weekday stored twice is shown (and saved) once.
		days: stored ? [...new Set(stored)] : prefillDay !== undefined ? [prefillDay] : [],
		startTime: event?.startTime ?? '08:00',
		endTime: event?.endTime ?? '09:30',
		notes: event?.description ?? '',
		rangeOn: !!(event?.recurrenceStart || event?.recurrenceEnd),
		rangeStart: event?.recurrenceStart ?? '',
		rangeEnd: event?.recurrenceEnd ?? ''
	};
}

/** A click on the chosen course clears the choice. */
export function chooseCourse(current: string, clicked: string): string {
	return current === clicked ? '' : clicked;
}

/** A chosen day is removed; another is added and the list sorted. */
export function toggleDay(days: readonly number[], day: number): number[] {
	if (days.includes(day)) return days.filter((d) => d !== day);
	return [...days, day].sort((a, b) => a - b);
}

/** Turning the switch off empties both times. */
export function withTimeSwitch(form: OneOffForm, on: boolean): OneOffForm {
	return on ? { ...form, timeOn: true } : { ...form, timeOn: false, startTime: '', endTime: '' };
}

/** Turning the switch off empties both range dates. */
export function withRangeSwitch(form: WeeklyForm, on: boolean): WeeklyForm {
	return on ? { ...form, rangeOn: true } : { ...form, rangeOn: false, rangeStart: '', rangeEnd: '' };
}

export function canSaveOneOff(form: OneOffForm): boolean {
	return form.date !== '';
}

export function canSaveWeekly(form: WeeklyForm): boolean {
	return form.days.length > 0;
}

const valueOrNone = (text: string): string | undefined => (text === '' ? undefined : text);

function withId(id: string | undefined, fields: EditedEntry): EditedEntry {
	return id === undefined ? fields : { id, ...fields };
}

export function oneOffEntry(form: OneOffForm, id?: string): EditedEntry {
	return withId(id, {
		title: valueOrNone(form.title),
		description: valueOrNone(form.notes),
		category: form.category,
		ramoId: valueOrNone(form.ramoId),
		date: form.date,
		startTime: valueOrNone(form.startTime),
		endTime: valueOrNone(form.endTime)
	});
}

export function weeklyEntry(form: WeeklyForm, id?: string): EditedEntry {
	return withId(id, {
		title: valueOrNone(form.title),
		description: valueOrNone(form.notes),
		category: form.category,
		ramoId: valueOrNone(form.ramoId),
		daysOfWeek: [...form.days],
		startTime: form.startTime,
		endTime: form.endTime,
		recurrenceStart: form.rangeOn ? valueOrNone(form.rangeStart) : undefined,
		recurrenceEnd: form.rangeOn ? valueOrNone(form.rangeEnd) : undefined
	});
}

/** The header tile's colour: the chosen course's, or null for the primary colour. */
export function tileColor(ramoId: string, ramos: ReadonlyMap<string, Ramo>): string | null {
	const course = ramoId !== '' ? ramos.get(ramoId) : undefined;
	return course ? safeColor(course.color) : null;
}

/** Courses for the chips, in collection order. */
export function courseChips(ramos: Pair<Ramo>[]): { id: string; name: string; color: string }[] {
	return ramos.map(([id, r]) => ({ id, name: r.name, color: safeColor(r.color) }));
}
