export type StepUnit = 'minutos' | 'horas' | 'dias';

const STEP_MINUTES: Record<StepUnit, { small: number; big: number }> = {
	minutos: { small: 15, big: 60 },
	horas: { small: 60, big: 6 * 60 },
	dias: { small: 24 * 60, big: 7 * 24 * 60 }
};

function parsed(text: string | null): Date | null {
	if (text === null) return null;
	const d = new Date(text);
	return Number.isNaN(d.getTime()) ? null : d;
}

/** Developer time travel; lives for one page load. */
export class SimulatedClock {
	enabled = $state(false);
	date = $state<string | null>(null);

	activate(date: string): void {
		this.date = date;
		this.enabled = true;
	}

	deactivate(): void {
		this.enabled = false;
		this.date = null;
	}

	step(direction: 1 | -1, unit: StepUnit): void {
		this.move(direction, unit, 'small');
	}

	stepBig(direction: 1 | -1, unit: StepUnit): void {
		this.move(direction, unit, 'big');
	}

	private move(direction: 1 | -1, unit: StepUnit, size: 'small' | 'big'): void {
		const d = parsed(this.date);
		if (!d) return;
		const minutes = STEP_MINUTES[unit][size] * direction;
		// Whole days move the local calendar day so a DST change keeps the wall-clock time; minutes
		// and hours are elapsed time, so a repeated hour is passed through, not skipped.
		if (unit === 'dias') d.setDate(d.getDate() + minutes / (24 * 60));
		else d.setTime(d.getTime() + minutes * 60000);
		this.date = d.toISOString();
		this.enabled = true;
	}
}

export const simulatedClock = new SimulatedClock();

/** The current time as pages see it: the simulated time when time travel is on. */
export function now(clock: SimulatedClock = simulatedClock): Date {
	if (clock.enabled) {
		const d = parsed(clock.date);
		if (d) return d;
	}
	return new Date();
}

/** The window property through which end-to-end tests set the time. */
export const AUTOMATION_CLOCK_PROPERTY = '__ZELBORA_CLOCK__';

/**
 * Lets WebDriver set the simulated time: only a view under automation reports
 * `navigator.webdriver`, and the shell switches automation on only with --automation.
 */
export function exposeClockToAutomation(
	target: object | undefined = globalThis,
	webdriver: boolean = globalThis.navigator?.webdriver === true,
	clock: SimulatedClock = simulatedClock
): void {
	if (!target || !webdriver) return;
	Object.defineProperty(target, AUTOMATION_CLOCK_PROPERTY, {
		value: Object.freeze({
			activate: (date: string) => clock.activate(date),
			deactivate: () => clock.deactivate()
		}),
		configurable: true
	});
}
