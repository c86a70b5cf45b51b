// The time-travel panel's value: a local day and time, moved in steps of the chosen unit.
import { addDays, addHours, addMinutes, format } from 'date-fns';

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
	min: { small: (d, n) => addMinutes(d, 15 * n), big: (d, n) => addMinutes(d, 60 * n) },
	hrs: { small: (d, n) => addHours(d, n), big: (d, n) => addHours(d, 6 * n) },
	// Days move the local calendar day, so the time of day survives a change of daylight-saving time.
	dias: { small: (d, n) => addDays(d, n), big: (d, n) => addDays(d, 7 * n) }
};

export function travelValueOf(instant: Date): TravelValue {
	return { date: format(instant, 'yyyy-MM-dd'), time: format(instant, 'HH:mm') };
}

/** The panel's start: the simulated clock's instant when it has one, else the real time. */
export function initialTravelValue(clockDate: string | null, realNow: Date): TravelValue {
	const simulated = clockDate === null ? null : new Date(clockDate);
	return travelValueOf(simulated && !Number.isNaN(simulated.getTime()) ? simulated : realNow);
}

/** The value as the clock takes it: local day "T" local time. */
export function travelText(value: TravelValue): string {
	return `${value.date}T${value.time}`;
}

export function travelStep(value: TravelValue, unit: TravelUnit, direction: 1 | -1, big: boolean): TravelValue {
	const instant = new Date(travelText(value));
	if (Number.isNaN(instant.getTime())) return value;
	return travelValueOf(MOVES[unit][big ? 'big' : 'small'](instant, direction));
}

/** "dd/mm/yyyy - hh:mm". */
export function travelLabel(value: TravelValue): string {
	const [year, month, day] = value.date.split('-');
	return `${day}/${month}/${year} - ${value.time}`;
}
