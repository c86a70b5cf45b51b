// The engine runs a function as fast code only once it has run for a while, so a new worker read
// its first file several times slower than the next one (2,000 events: about 120 ms against 50).
// The worker reads a sample calendar as it starts, while the dialog waits for a file to be chosen.
import { readIcsBytes } from './read-file';
import { generateCalendar } from './sample-calendar';

/** Events of the sample and the times it is read: enough for the reader's code to be compiled. */
export const WARM_UP_EVENTS = 400;
export const WARM_UP_READS = 2;

/**
 * Reads the sample, each time in a task of its own and only while `stop` says no: a file handed
 * over meanwhile is read at once, and reading it warms the code anyway.
 */
export function warmUpReader(stop: () => boolean, read: (bytes: Uint8Array) => unknown = (bytes) => readIcsBytes(bytes, 2026)): void {
	const sample = new TextEncoder().encode(generateCalendar(WARM_UP_EVENTS));
	let left = WARM_UP_READS;
	const readOnce = () => {
		if (stop() || left === 0) return;
		left--;
		read(sample);
		setTimeout(readOnce, 0);
	};
	setTimeout(readOnce, 0);
}
