import { describe, expect, it } from 'vitest';
import {
	initialTravelValue,
	travelInstant,
	travelLabel,
	travelStep,
	travelText,
	travelValueOf,
	type TravelUnit,
	type TravelValue
} from './time-travel';

// The test run's zone is America/Santiago: summer time starts on 6 September 2026 (00:00 becomes
// 01:00) and ends on 5 April 2026 (00:00 becomes 23:00 of the 4th, so 23:00-23:59 happen twice).
it('runs in the zone the tables assume', () => {
	expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe('America/Santiago');
});

describe('travelStep', () => {
	it.each<[string, string, TravelUnit, 1 | -1, boolean, string, string]>([
		['"►" in "Días" at 23:30 across the start of summer time', '2026-09-05', 'dias', 1, false, '2026-09-06', '23:30'],
		['"►" in "Días" at 23:30 across the end of summer time', '2026-04-04', 'dias', 1, false, '2026-04-05', '23:30'],
		['"►►" in "Días" moves a week', '2026-09-01', 'dias', 1, true, '2026-09-08', '23:30'],
		['"◄" in "Min" moves 15 minutes back', '2026-03-10', 'min', -1, false, '2026-03-10', '23:15'],
		['"►►" in "Min" moves an hour', '2026-03-10', 'min', 1, true, '2026-03-11', '00:30'],
		['"►" in "Hrs" moves an hour', '2026-03-10', 'hrs', 1, false, '2026-03-11', '00:30'],
		['"◄◄" in "Hrs" moves six hours back', '2026-03-10', 'hrs', -1, true, '2026-03-10', '17:30'],
		['"►" in "Hrs" over the skipped hour', '2026-09-05', 'hrs', 1, false, '2026-09-06', '01:30']
	])('%s', (_case, date, unit, direction, big, nextDate, nextTime) => {
		const next = travelStep({ date, time: '23:30' }, unit, direction, big);
		expect(next && travelValueOf(next)).toEqual({ date: nextDate, time: nextTime });
	});

	// Each row presses the same step again and again from 22:30 on the day summer time ends.
	it.each<[string, TravelUnit, 1 | -1, boolean, string[]]>([
		['"►" in "Hrs" passes the repeated hour', 'hrs', 1, false, ['04 23:30', '04 23:30', '05 00:30', '05 01:30']],
		['"►" in "Min" passes the repeated hour', 'min', 1, false, ['04 22:45', '04 23:00', '04 23:15', '04 23:30', '04 23:45', '04 23:00', '04 23:15', '04 23:30', '04 23:45', '05 00:00']],
		['"►►" in "Min" passes the repeated hour', 'min', 1, true, ['04 23:30', '04 23:30', '05 00:30']],
		['"►►" in "Hrs" takes six hours of elapsed time', 'hrs', 1, true, ['05 03:30', '05 09:30']]
	])('%s', (_case, unit, direction, big, shown) => {
		let value: TravelValue = { date: '2026-04-04', time: '22:30' };
		let held: Date | null = null;
		const seen: string[] = [];
		for (let i = 0; i < shown.length; i++) {
			held = travelStep(value, unit, direction, big, held);
			value = travelValueOf(held!);
			seen.push(`${value.date.slice(8)} ${value.time}`);
		}
		expect(seen).toEqual(shown);
	});

	it('steps back out of the repeated hour the way it came', () => {
		let held = travelStep({ date: '2026-04-05', time: '00:30' }, 'hrs', -1, false);
		expect(travelValueOf(held!)).toEqual({ date: '2026-04-04', time: '23:30' });
		held = travelStep(travelValueOf(held!), 'hrs', -1, false, held);
		expect(travelValueOf(held!)).toEqual({ date: '2026-04-04', time: '23:30' });
		held = travelStep(travelValueOf(held!), 'hrs', -1, false, held);
		expect(travelValueOf(held!)).toEqual({ date: '2026-04-04', time: '22:30' });
	});

	it('reads the fields again once they no longer show the step', () => {
		const held = new Date('2026-04-04T23:30-04:00');
		expect(travelInstant({ date: '2026-04-04', time: '23:30' }, held)).toBe(held);
		expect(travelInstant({ date: '2026-04-04', time: '22:00' }, held)).toEqual(new Date('2026-04-04T22:00-03:00'));
	});
});

describe('an empty or incomplete value', () => {
	it.each<[string, TravelValue, string]>([
		['an empty date', { date: '', time: '00:30' }, '--/--/---- - 00:30'],
		['an empty time', { date: '2026-05-02', time: '' }, '02/05/2026 - --:--'],
		['both empty', { date: '', time: '' }, '--/--/---- - --:--'],
		['a date cut short', { date: '2026-05', time: '10:00' }, '--/--/---- - 10:00'],
		['a day the month does not have', { date: '2026-02-30', time: '10:00' }, '30/02/2026 - 10:00']
	])('%s names no instant, cannot be stepped and shows as %s', (_case, value, label) => {
		expect(travelInstant(value)).toBeNull();
		expect(travelStep(value, 'hrs', 1, false)).toBeNull();
		expect(travelLabel(value)).toBe(label);
	});
});

describe('travelText', () => {
	it.each([
		['a plain local time', '2026-05-02T08:05-04:00', '2026-05-02T08:05'],
		['the first pass of the repeated hour', '2026-04-04T23:30-03:00', '2026-04-04T23:30'],
		['the second pass, which the local text alone would not reach', '2026-04-04T23:30-04:00', '2026-04-04T23:30-04:00']
	])('%s', (_case, instant, text) => {
		expect(travelText(new Date(instant))).toBe(text);
		expect(new Date(travelText(new Date(instant))).getTime()).toBe(new Date(instant).getTime());
	});
});

describe('initialTravelValue and travelLabel', () => {
	it.each([
		['the simulated date when the clock has one', '2026-05-02T08:05', '2026-05-02', '08:05'],
		['the real time otherwise', null, '2026-01-20', '14:45'],
		['the real time for a date that does not read', 'nope', '2026-01-20', '14:45']
	])('start from %s', (_case, clockDate, date, time) => {
		expect(initialTravelValue(clockDate, new Date(2026, 0, 20, 14, 45))).toEqual({ date, time });
	});

	it('shows day/month/year - hour:minute', () => {
		expect(travelLabel({ date: '2026-05-02', time: '08:05' })).toBe('02/05/2026 - 08:05');
	});
});
