import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SimulatedClock } from '../data/clock.svelte';
import { CurrentTimeTicker } from './page-clock';

describe('the timetable clock', () => {
	beforeEach(() => {
		vi.useFakeTimers();
		vi.setSystemTime(new Date(2026, 2, 4, 9, 0));
	});
	afterEach(() => vi.useRealTimers());

	function ticker(clock: SimulatedClock) {
		const calls: [string, boolean][] = [];
		const t = new CurrentTimeTicker(clock, (time, moved) => calls.push([time.toTimeString().slice(0, 5), moved]));
		return { calls, t };
	}

	it('reads the time at once and then every 60 s until stopped', () => {
		const { calls, t } = ticker(new SimulatedClock());
		t.restart(false);
		vi.advanceTimersByTime(59_999);
		expect(calls).toEqual([['09:00', false]]);
		vi.advanceTimersByTime(60_001);
		expect(calls).toEqual([['09:00', false], ['09:01', false], ['09:02', false]]);
		t.stop();
		vi.advanceTimersByTime(60_000);
		expect(calls).toHaveLength(3);
	});

	it('reads the simulated time at once when the clock moves and restarts the minute timer', () => {
		const clock = new SimulatedClock();
		const { calls, t } = ticker(clock);
		t.restart(false);
		vi.advanceTimersByTime(30_000);
		clock.activate('2026-05-14T10:00');
		t.restart(true);
		vi.advanceTimersByTime(30_000);
		expect(calls).toEqual([['09:00', false], ['10:00', true]]);
		vi.advanceTimersByTime(30_000);
		expect(calls).toEqual([['09:00', false], ['10:00', true], ['10:00', false]]);
		clock.deactivate();
		t.restart(true);
		expect(calls.at(-1)).toEqual(['09:01', true]);
		t.stop();
	});
});
