// The worker's warm-up: the sample read in tasks of their own, and no more once a file has come.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readIcsBytes } from './read-file';
import { WARM_UP_EVENTS, WARM_UP_READS, warmUpReader } from './read-warm-up';

describe('warmUpReader', () => {
	beforeEach(() => vi.useFakeTimers());
	afterEach(() => vi.useRealTimers());

	it('reads a sample the reader lists whole, each time in a task of its own', () => {
		const sizes: number[] = [];
		warmUpReader(
			() => false,
			(bytes) => {
				const result = readIcsBytes(bytes, 2026);
				sizes.push('candidates' in result ? result.candidates.length : -1);
			}
		);
		expect(sizes).toEqual([]);
		for (let task = 1; task <= WARM_UP_READS + 2; task++) {
			vi.advanceTimersToNextTimer();
			expect(sizes).toHaveLength(Math.min(task, WARM_UP_READS));
		}
		expect(new Set(sizes)).toEqual(new Set([WARM_UP_EVENTS]));
	});

	it.each([
		['before it starts', 0],
		['after its first read', 1]
	])('stops once a file has been handed over %s', (_, readsBefore) => {
		let asked = false;
		const read = vi.fn();
		warmUpReader(() => asked, read);
		for (let i = 0; i < readsBefore; i++) vi.advanceTimersToNextTimer();
		asked = true;
		vi.runAllTimers();
		expect(read).toHaveBeenCalledTimes(readsBefore);
	});
});
