import { afterEach, describe, expect, it, vi } from 'vitest';
import { AUTOMATION_CLOCK_PROPERTY, exposeClockToAutomation, now, SimulatedClock } from './clock.svelte';

describe('SimulatedClock and now', () => {
	afterEach(() => {
		vi.useRealTimers();
	});

	it.each([
		['disabled', false, '2026-06-01T10:00'],
		['enabled without a date', true, null],
		['enabled with a date that does not parse', true, 'not a date']
	] as const)('gives the real time while %s', (_, enabled, date) => {
		const real = new Date(2031, 1, 3, 4, 5, 6);
		vi.useFakeTimers({ now: real, toFake: ['Date'] });
		const clock = new SimulatedClock();
		clock.enabled = enabled;
		clock.date = date;
		expect(now(clock).getTime()).toBe(real.getTime());
	});

	it('gives the simulated time once activated', () => {
		const clock = new SimulatedClock();
		clock.activate('2026-06-01T10:00');
		expect(now(clock).getTime()).toBe(new Date(2026, 5, 1, 10, 0).getTime());
		clock.deactivate();
		expect([clock.enabled, clock.date]).toEqual([false, null]);
	});

	it('steps a week back in local time and writes ISO UTC', () => {
		const clock = new SimulatedClock();
		clock.activate('2026-06-01T10:00');
		clock.stepBig(-1, 'dias');
		expect(clock.date).toBe(new Date(2026, 4, 25, 10, 0).toISOString());
		expect(clock.enabled).toBe(true);
	});

	it.each([
		['step', 1, 'minutos', 15],
		['stepBig', 1, 'minutos', 60],
		['step', -1, 'horas', -60],
		['stepBig', 1, 'horas', 360],
		['step', 1, 'dias', 1440]
	] as const)('%s %i %s moves %i minutes', (method, direction, unit, minutes) => {
		const clock = new SimulatedClock();
		clock.activate('2026-03-10T08:00');
		clock[method](direction, unit);
		expect(new Date(clock.date!).getTime() - new Date(2026, 2, 10, 8).getTime()).toBe(minutes * 60000);
	});

	// The test zone falls back at 2026-04-05T03:00Z: 23:30 of 4 April comes twice.
	it.each([
		['step', 1, 'horas', '2026-04-05T02:30:00.000Z', '2026-04-05T03:30:00.000Z'],
		['step', -1, 'horas', '2026-04-05T03:30:00.000Z', '2026-04-05T02:30:00.000Z'],
		['stepBig', 1, 'minutos', '2026-04-05T02:30:00.000Z', '2026-04-05T03:30:00.000Z']
	] as const)('%s %i %s across the repeated hour moves by elapsed time', (method, direction, unit, from, to) => {
		const clock = new SimulatedClock();
		clock.activate(from);
		clock[method](direction, unit);
		expect(clock.date).toBe(to);
	});

	it('does nothing without a date', () => {
		const clock = new SimulatedClock();
		clock.step(1, 'minutos');
		expect([clock.enabled, clock.date]).toEqual([false, null]);
	});
});

describe('the clock seam for end-to-end tests', () => {
	it.each([
		[true, true],
		[false, false]
	])('with webdriver %s the window property exists: %s', (webdriver, exposed) => {
		const target: Record<string, unknown> = {};
		const clock = new SimulatedClock();
		exposeClockToAutomation(target, webdriver, clock);
		expect(AUTOMATION_CLOCK_PROPERTY in target).toBe(exposed);
	});

	it('activates and deactivates the given clock', () => {
		const target: Record<string, { activate(d: string): void; deactivate(): void }> = {};
		const clock = new SimulatedClock();
		exposeClockToAutomation(target, true, clock);
		target[AUTOMATION_CLOCK_PROPERTY].activate('2026-05-14T10:00');
		expect(now(clock).getTime()).toBe(new Date(2026, 4, 14, 10, 0).getTime());
		target[AUTOMATION_CLOCK_PROPERTY].deactivate();
		expect(clock.enabled).toBe(false);
	});
});
