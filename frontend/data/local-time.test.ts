import { describe, expect, it } from 'vitest';
import { dateText, minutesOf } from './local-time';

describe('local day and time texts', () => {
	it('writes a local day, whatever the hour', () => {
		expect(dateText(new Date(2026, 2, 9, 0, 0))).toBe('2026-03-09');
		expect(dateText(new Date(2026, 11, 31, 23, 59))).toBe('2026-12-31');
	});

	it.each([
		['00:00', 0],
		['08:30', 510],
		['9:05', 545],
		['23:59', 1439],
		[undefined, null],
		['', null],
		['8h', null],
		['ab:cd', null]
	])('reads %s as %s minutes', (time, minutes) => {
		expect(minutesOf(time)).toBe(minutes);
	});
});
