// Typed values of iCalendar properties and their decoding from the written text.
// Decoding never throws for bad figures: a figure read at fixed positions that is not all
// digits there reads as NaN, so a date with a bad time keeps its date and a rule with a bad
// UNTIL keeps its frequency and days. Only a PERIOD without "/" and a RECUR without a known
// FREQ fail, and then the property keeps its text.

export interface ICalBinary {
	type: 'binary';
	data: Uint8Array;
}
export interface ICalUtcOffset {
	type: 'utc-offset';
	sign: '+' | '-';
	hours: number;
	minutes: number;
	seconds?: number;
}
export interface ICalDate {
	type: 'date';
	year: number;
	month: number;
	day: number;
}
export interface ICalDateTime {
	type: 'date-time';
	year: number;
	month: number;
	day: number;
	hour: number;
	minute: number;
	second: number;
	utc: boolean;
	tzid?: string;
}
export interface ICalTime {
	type: 'time';
	hour: number;
	minute: number;
	second: number;
	utc: boolean;
}
export interface ICalDuration {
	type: 'duration';
	negative: boolean;
	weeks?: number;
	days?: number;
	hours?: number;
	minutes?: number;
	seconds?: number;
}
export interface ICalPeriod {
	type: 'period';
	start: ICalDateTime;
	end: ICalDateTime | ICalDuration;
}
export interface ICalWeekday {
	day: string;
	ordwk?: number;
}
export interface ICalRecur {
	type: 'recur';
	freq: string;
	until?: ICalDate | ICalDateTime;
	count?: number;
	interval?: number;
	bysecond?: number[];
	byminute?: number[];
	byhour?: number[];
	byday?: ICalWeekday[];
	bymonthday?: number[];
	byyearday?: number[];
	byweekno?: number[];
	bymonth?: number[];
	bysetpos?: number[];
	wkst?: string;
}
export interface ICalGeo {
	type: 'geo';
	latitude: number;
	longitude: number;
}

export type ICalValue =
	| string
	| boolean
	| number
	| ICalBinary
	| ICalUtcOffset
	| ICalDate
	| ICalDateTime
	| ICalTime
	| ICalDuration
	| ICalPeriod
	| ICalRecur
	| ICalGeo;

const isDigit = (c: string | undefined) => c !== undefined && c >= '0' && c <= '9';

/**
 * The decimal integer written at [from, to) of a text, NaN when that is not all digits or the
 * text ends before `to`: a cut "2026031" must not read as the 1st.
 */
function fixed(text: string, from: number, to: number): number {
	if (to > text.length) return NaN;
	let n = 0;
	for (let i = from; i < to; i++) {
		const digit = text.charCodeAt(i) - 48;
		if (digit < 0 || digit > 9) return NaN;
		n = n * 10 + digit;
	}
	return n;
}

/** The leading decimal integer (optional sign) of a text, NaN when there is none. */
export function leadingInteger(text: string): number {
	let i = text[0] === '+' || text[0] === '-' ? 1 : 0;
	const start = i;
	while (isDigit(text[i])) i++;
	return i === start ? NaN : Number(text.slice(0, i));
}

/** The leading decimal number (optional sign and fraction) of a text, NaN when there is none. */
function leadingNumber(text: string): number {
	let i = text[0] === '+' || text[0] === '-' ? 1 : 0;
	let digits = 0;
	while (isDigit(text[i])) i++, digits++;
	if (text[i] === '.') {
		i++;
		while (isDigit(text[i])) i++, digits++;
	}
	return digits === 0 ? NaN : Number(text.slice(0, i));
}

export function decodeText(text: string): string {
	if (text.indexOf('\\') === -1) return text;
	let out = '';
	let runStart = 0;
	for (let i = 0; i < text.length; i++) {
		if (text[i] !== '\\' || i + 1 >= text.length) continue;
		const next = text[i + 1];
		const replacement = next === 'n' || next === 'N' ? '\n' : next === ',' || next === ';' || next === '\\' ? next : null;
		if (replacement === null) {
			i++;
			continue;
		}
		out += text.slice(runStart, i) + replacement;
		i++;
		runStart = i + 1;
	}
	return runStart === 0 ? text : out + text.slice(runStart);
}

function decodeBinary(text: string): ICalBinary {
	const raw = atob(text.trim());
	const data = new Uint8Array(raw.length);
	for (let i = 0; i < raw.length; i++) data[i] = raw.charCodeAt(i);
	return { type: 'binary', data };
}

function decodeUtcOffset(text: string): ICalUtcOffset {
	const t = text.trim();
	const offset: ICalUtcOffset = { type: 'utc-offset', sign: t[0] === '-' ? '-' : '+', hours: fixed(t, 1, 3), minutes: fixed(t, 3, 5) };
	if (t.length >= 7) offset.seconds = fixed(t, 5, 7);
	return offset;
}

const isDateForm = (t: string) => t.length === 8 && !Number.isNaN(fixed(t, 0, 8));

/** Year, month and day at their positions; a figure that does not read is NaN. */
export function decodeDate(text: string): ICalDate {
	const t = text.trim();
	return { type: 'date', year: fixed(t, 0, 4), month: fixed(t, 4, 6), day: fixed(t, 6, 8) };
}

/**
 * Date and time at their positions (the "T" at 8 is not examined), UTC when the text ends
 * with "Z"; a figure that does not read is NaN, so "20260410T1000" is 10:00 without seconds.
 */
export function decodeDateTime(text: string, tzid?: string): ICalDateTime {
	let t = text.trim();
	const utc = t.endsWith('Z');
	if (utc) t = t.slice(0, -1);
	const value: ICalDateTime = {
		type: 'date-time',
		year: fixed(t, 0, 4),
		month: fixed(t, 4, 6),
		day: fixed(t, 6, 8),
		hour: fixed(t, 9, 11),
		minute: fixed(t, 11, 13),
		second: fixed(t, 13, 15),
		utc
	};
	if (tzid !== undefined) value.tzid = tzid;
	return value;
}

/**
 * A value of a date-time property: a bare date written without VALUE=DATE is still
 * a date, as other readers take it, rather than a date-time without a time.
 */
function decodeDateOrDateTime(text: string, tzid: string | undefined): ICalDate | ICalDateTime {
	return isDateForm(text.trim()) ? decodeDate(text) : decodeDateTime(text, tzid);
}

function decodeTime(text: string): ICalTime {
	let t = text.trim();
	const utc = t.endsWith('Z');
	if (utc) t = t.slice(0, -1);
	return { type: 'time', hour: fixed(t, 0, 2), minute: fixed(t, 2, 4), second: fixed(t, 4, 6), utc };
}

/** The first number written before `unit` in a text, or undefined when none is. */
function numberBefore(text: string, unit: string): number | undefined {
	let i = 0;
	while (i < text.length) {
		if (!isDigit(text[i])) {
			i++;
			continue;
		}
		const start = i;
		while (isDigit(text[i])) i++;
		if (text[i] === unit) return Number(text.slice(start, i));
	}
	return undefined;
}

export function decodeDuration(text: string): ICalDuration {
	let t = text.trim();
	const negative = t.startsWith('-');
	if (t[0] === '+' || t[0] === '-') t = t.slice(1);
	if (t[0] !== 'P') return { type: 'duration', negative, days: 0 };
	const body = t.slice(1);
	if (body.length > 1 && body.endsWith('W') && [...body.slice(0, -1)].every(isDigit)) {
		return { type: 'duration', negative, weeks: Number(body.slice(0, -1)) };
	}
	const duration: ICalDuration = { type: 'duration', negative };
	const timeAt = body.indexOf('T');
	const days = numberBefore(body, 'D');
	if (days !== undefined) duration.days = days;
	if (timeAt !== -1) {
		const time = body.slice(timeAt + 1);
		const hours = numberBefore(time, 'H');
		const minutes = numberBefore(time, 'M');
		const seconds = numberBefore(time, 'S');
		if (hours !== undefined) duration.hours = hours;
		if (minutes !== undefined) duration.minutes = minutes;
		if (seconds !== undefined) duration.seconds = seconds;
	}
	return duration;
}

function decodePeriod(text: string, tzid: string | undefined): ICalPeriod {
	const slash = text.indexOf('/');
	if (slash === -1) throw new Error(`Invalid PERIOD value: ${text}`);
	const end = text.slice(slash + 1).trim();
	const isDuration = end.startsWith('P') || end.startsWith('-P') || end.startsWith('+P');
	return { type: 'period', start: decodeDateTime(text.slice(0, slash), tzid), end: isDuration ? decodeDuration(end) : decodeDateTime(end, tzid) };
}

function decodeGeo(text: string): ICalGeo {
	const semicolon = text.indexOf(';');
	const first = semicolon === -1 ? text : text.slice(0, semicolon);
	const second = semicolon === -1 ? null : text.slice(semicolon + 1).split(';')[0];
	return { type: 'geo', latitude: leadingNumber(first.trim()), longitude: second === null ? 0 : leadingNumber(second.trim()) };
}

const FREQUENCIES = new Set(['SECONDLY', 'MINUTELY', 'HOURLY', 'DAILY', 'WEEKLY', 'MONTHLY', 'YEARLY']);
const DAY_CODES = new Set(['SU', 'MO', 'TU', 'WE', 'TH', 'FR', 'SA']);
const NUMBER_LISTS = [
	['BYSECOND', 'bysecond'],
	['BYMINUTE', 'byminute'],
	['BYHOUR', 'byhour'],
	['BYMONTHDAY', 'bymonthday'],
	['BYYEARDAY', 'byyearday'],
	['BYWEEKNO', 'byweekno'],
	['BYMONTH', 'bymonth'],
	['BYSETPOS', 'bysetpos']
] as const;

function listItemNumber(item: string): number {
	const t = item.trim();
	if (t === '') return 0;
	let i = t[0] === '+' || t[0] === '-' ? 1 : 0;
	const start = i;
	while (isDigit(t[i])) i++;
	return i === start || i !== t.length ? NaN : Number(t);
}

function decodeWeekday(item: string): ICalWeekday {
	const t = item.trim();
	const day = t.slice(-2).toUpperCase();
	const ordinal = t.slice(0, -2);
	if (t.length >= 2 && DAY_CODES.has(day)) {
		if (ordinal === '') return { day };
		const number = listItemNumber(ordinal);
		if (ordinal.trim() === ordinal && !Number.isNaN(number)) return { day, ordwk: number };
	}
	return { day: 'MO' };
}

export function decodeRecur(text: string): ICalRecur {
	const entries = new Map<string, string>();
	for (const part of text.trim().split(';')) {
		const eq = part.indexOf('=');
		if (eq !== -1) entries.set(part.slice(0, eq).toUpperCase(), part.slice(eq + 1));
	}
	const freq = (entries.get('FREQ') ?? '').toUpperCase();
	if (!FREQUENCIES.has(freq)) throw new Error(`Invalid FREQ in RRULE: ${freq}`);
	const recur: ICalRecur = { type: 'recur', freq };
	const until = entries.get('UNTIL');
	if (until !== undefined) recur.until = until.includes('T') ? decodeDateTime(until) : decodeDate(until);
	const count = entries.get('COUNT');
	if (count !== undefined) recur.count = leadingInteger(count.trim());
	const interval = entries.get('INTERVAL');
	if (interval !== undefined) recur.interval = leadingInteger(interval.trim());
	for (const [key, field] of NUMBER_LISTS) {
		const list = entries.get(key);
		if (list !== undefined) recur[field] = list.split(',').map(listItemNumber);
	}
	const byday = entries.get('BYDAY');
	if (byday !== undefined) recur.byday = byday.split(',').map(decodeWeekday);
	const wkst = entries.get('WKST')?.toUpperCase();
	if (wkst !== undefined && DAY_CODES.has(wkst)) recur.wkst = wkst;
	return recur;
}

/** Decodes one written value as the given value type; throws only where the type can fail. */
export function decodeValue(valueType: string, text: string, tzid: string | undefined): ICalValue {
	switch (valueType) {
		case 'BOOLEAN':
			return text.trim().toUpperCase() === 'TRUE';
		case 'INTEGER':
			return leadingInteger(text.trim());
		case 'FLOAT':
			return leadingNumber(text.trim());
		case 'URI':
		case 'CAL-ADDRESS':
			return text.trim();
		case 'BINARY':
			return decodeBinary(text);
		case 'UTC-OFFSET':
			return decodeUtcOffset(text);
		case 'DATE':
			return decodeDate(text);
		case 'DATE-TIME':
			return decodeDateOrDateTime(text, tzid);
		case 'TIME':
			return decodeTime(text);
		case 'DURATION':
			return decodeDuration(text);
		case 'PERIOD':
			return decodePeriod(text, tzid);
		case 'RECUR':
			return decodeRecur(text);
		case 'GEO':
			return decodeGeo(text);
		default:
			return decodeText(text);
	}
}
