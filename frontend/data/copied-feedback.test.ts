import { afterEach, describe, expect, it, vi } from 'vitest';
import { CopiedFeedback } from './copied-feedback.svelte';

afterEach(() => vi.useRealTimers());

describe('CopiedFeedback', () => {
	it('ends 2000 ms after the first copy, even after a second one', async () => {
		vi.useFakeTimers();
		const feedback = new CopiedFeedback(async () => true);
		await feedback.copy('a');
		expect(feedback.copied).toBe(true);
		await vi.advanceTimersByTimeAsync(1000);
		await feedback.copy('a');
		await vi.advanceTimersByTimeAsync(999);
		expect(feedback.copied).toBe(true);
		await vi.advanceTimersByTimeAsync(1);
		expect(feedback.copied).toBe(false);
		await feedback.copy('a');
		expect(feedback.copied).toBe(true);
		await vi.advanceTimersByTimeAsync(1999);
		expect(feedback.copied).toBe(true);
	});

	it('a failed copy changes nothing', async () => {
		const feedback = new CopiedFeedback(async () => false);
		await feedback.copy('a');
		expect(feedback.copied).toBe(false);
	});

	it('dispose ends the look and its timer', async () => {
		vi.useFakeTimers();
		const feedback = new CopiedFeedback(async () => true);
		await feedback.copy('a');
		feedback.dispose();
		expect(feedback.copied).toBe(false);
		expect(vi.getTimerCount()).toBe(0);
	});
});
