// The time-travel panel's value: a local day and time, moved in steps of the chosen unit.
import { addDays, addMinutes, format } from 'date-fns';

export type TravelUnit = 'min' | 'hrs' | 'dias';

export interface TravelValue {
	/** Local day, YYYY-MM-DD. */
	date: string;
	/** Local time, HH:MM. */
	time: string;
}

export const TRAVEL_UNITS: readonly { unit: TravelUnit; label: string; small: string; big: string }[] = [
	{ unit: 'min', label: 'Min', small: '15 min', big: '1 hr' },
	{ unit: 'hrs', label: 'Hrs', small: '1 hr', big: '6 hrs' },
	{ unit: 'dias', label: 'Días', small: '1 día', big: '7 días' }
];

export const TRAVEL_STEPS: readonly { label: string; direction: 1 | -1; big: boolean }[] = [
	{ label: '◄◄', direction: -1, big: true },
	{ label: '◄', direction: -1, big: false },
	{ label: '►', direction: 1, big: false },
	{ label: '►►', direction: 1, big: true }
];

const MOVES: Record<TravelUnit, { small: (d: Date, n: number) => Date; big: (d: Date, n: number) => Date }> = {
	// Minutes and hours are elapsed time, so a step passes an hour that the clock shows twice.
	min: { small: (d, n) => addMinutes(d, 15 * n), big: (d, n) => addMinutes(d, 60 * n) },
	hrs: { small: (d, n) => addMinutes(d, 60 * n), big: (d, n) => addMinutes(d, 6 * 60 * n) },
	// Days move the local calendar day, so the time of day survives a change of daylight-saving time.
	dias: { small: (d, n) => addDays(d, n), big: (d, n) => addDays(d, 7 * n) }
};

const DATE_TEXT = /^\d{4}-\d{2}-\d{2}$/;
const TIME_TEXT = /^\d{2}:\d{2}$/;

export function travelValueOf(instant: Date): TravelValue {
	return { date: format(instant, 'yyyy-MM-dd'), time: format(instant, 'HH:mm') };
}

function sameValue(a: TravelValue, b: TravelValue): boolean {
	return a.date === b.date && a.time === b.time;
}

/** The panel's start: the simulated clock's instant when it has one, else the real time. */
export function initialTravelValue(clockDate: string | null, realNow: Date): TravelValue {
	const simulated = clockDate === null ? null : new Date(clockDate);
	return travelValueOf(simulated && !Number.isNaN(simulated.getTime()) ? simulated : realNow);
}

/**
 * The instant the value stands for, or null while the date or the time is empty or incomplete.
 * `held` is the instant the panel last stepped to: while the fields still show it, it wins over
 * their own reading, which for a time that the clock shows twice is always the first.
 */
export function travelInstant(value: TravelValue, held: Date | null = null): Date | null {
	if (held && sameValue(travelValueOf(held), value)) return held;
	if (!DATE_TEXT.test(value.date) || !TIME_TEXT.test(value.time)) return null;
	const instant = new Date(`${value.date}T${value.time}`);
	if (Number.isNaN(instant.getTime()) || format(instant, 'yyyy-MM-dd') !== value.date) return null;
	return instant;
}

/** The instant one step away, or null when the value names no instant. */
export function travelStep(
	value: TravelValue,
	unit: TravelUnit,
	direction: 1 | -1,
	big: boolean,
	held: Date | null = null
): Date | null {
	const from = travelInstant(value, held);
	return from && MOVES[unit][big ? 'big' : 'small'](from, direction);
}

/**
 * The instant as the clock takes it: local day "T" local time, with the zone's offset added only
 * when the local text alone would read as another instant (the second pass of a repeated hour).
 */
export function travelText(instant: Date): string {
	const { date, time } = travelValueOf(instant);
	const local = `${date}T${time}`;
	// Whole minutes by arithmetic: setting a local field would pick the first pass again.
	const minute = instant.getTime() - (((instant.getTime() % 60_000) + 60_000) % 60_000);
	return new Date(local).getTime() === minute ? local : `${local}${format(instant, 'xxx')}`;
}

/** "dd/mm/yyyy - hh:mm"; a part that is empty or incomplete shows as dashes. */
export function travelLabel(value: TravelValue): string {
	const [year, month, day] = DATE_TEXT.test(value.date) ? value.date.split('-') : ['----', '--', '--'];
	const time = TIME_TEXT.test(value.time) ? value.time : '--:--';
	return `${day}/${month}/${year} - ${time}`;
}
