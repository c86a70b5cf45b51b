/**
 * Wraps an async action so that a call while one is running joins it instead of
 * starting a second one (a repeated Enter or click while the first is awaited).
 */
export function singleFlight<A extends unknown[]>(action: (...args: A) => Promise<void>): (...args: A) => Promise<void> {
	let running: Promise<void> | null = null;
	return (...args: A) => {
		running ??= action(...args).finally(() => {
			running = null;
		});
		return running;
	};
}
