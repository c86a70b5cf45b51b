// The timetable's current time: read at once, every minute, and again whenever the simulated clock changes.
import { now, type SimulatedClock } from '$data';

export const REFRESH_MS = 60_000;

export class CurrentTimeTicker {
	private timer: ReturnType<typeof setInterval> | undefined;

	constructor(
		private readonly clock: SimulatedClock,
		private readonly onTime: (time: Date, clockMoved: boolean) => void
	) {}

	/** Reads the time now and starts the minute timer again; clockMoved says why. */
	restart(clockMoved: boolean): void {
		this.stop();
		this.onTime(now(this.clock), clockMoved);
		this.timer = setInterval(() => this.onTime(now(this.clock), false), REFRESH_MS);
	}

	stop(): void {
		clearInterval(this.timer);
		this.timer = undefined;
	}
}
