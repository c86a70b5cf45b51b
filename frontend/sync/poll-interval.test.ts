import { describe, expect, it } from 'vitest';
import { pollIntervalFrom } from './poll-interval';

describe('pollIntervalFrom', () => {
	it.each([
		['500', 500],
		['250ms', 250],
		['10000', 10000],
		['', 10000],
		[undefined, 10000],
		['abc', 10000],
		['0', 10000],
		['-5', 10000]
	])('%j gives %i', (text, ms) => {
		expect(pollIntervalFrom(text)).toBe(ms);
	});
});
