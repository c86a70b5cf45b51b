import { describe, expect, it } from 'vitest';
import { initialTravelValue, travelLabel, travelStep, type TravelUnit } from './time-travel';

// The test run's zone is America/Santiago: summer time starts on 6 September 2026 and ends on 5 April 2026.
describe('travelStep', () => {
	it.each<[string, string, TravelUnit, 1 | -1, boolean, string, string]>([
		['"►" in "Días" at 23:30 across the start of summer time', '2026-09-05', 'dias', 1, false, '2026-09-06', '23:30'],
		['"►" in "Días" at 23:30 across the end of summer time', '2026-04-04', 'dias', 1, false, '2026-04-05', '23:30'],
		['"►►" in "Días" moves a week', '2026-09-01', 'dias', 1, true, '2026-09-08', '23:30'],
		['"◄" in "Min" moves 15 minutes back', '2026-03-10', 'min', -1, false, '2026-03-10', '23:15'],
		['"►►" in "Min" moves an hour', '2026-03-10', 'min', 1, true, '2026-03-11', '00:30'],
		['"►" in "Hrs" moves an hour', '2026-03-10', 'hrs', 1, false, '2026-03-11', '00:30'],
		['"◄◄" in "Hrs" moves six hours back', '2026-03-10', 'hrs', -1, true, '2026-03-10', '17:30']
	])('%s', (_case, date, unit, direction, big, nextDate, nextTime) => {
		expect(travelStep({ date, time: '23:30' }, unit, direction, big)).toEqual({ date: nextDate, time: nextTime });
	});

	it('keeps a value that is no date', () => {
		expect(travelStep({ date: '', time: '' }, 'hrs', 1, false)).toEqual({ date: '', time: '' });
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
