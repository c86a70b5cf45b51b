// The one seam between the pages and the native shell. Tests swap it with setInvoke.

export type InvokeFn = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

interface ShellBridge {
	invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
}

/** Calls by command since the page loaded; kept only under automation. */
let callCounts: Map<string, number> | null = null;

const bridgeInvoke: InvokeFn = <T>(cmd: string, args?: Record<string, unknown>) => {
	const bridge = (globalThis as { __ZELBORA__?: ShellBridge }).__ZELBORA__;
	if (!bridge) return Promise.reject('shell bridge unavailable');
	callCounts?.set(cmd, (callCounts.get(cmd) ?? 0) + 1);
	return bridge.invoke(cmd, args) as Promise<T>;
};

export const AUTOMATION_CALLS_PROPERTY = '__ZELBORA_CALLS__';

/** Under automation only: counts the page's shell calls by command, for the benchmarks to read. */
export function exposeCallCountsToAutomation(
	target: object | undefined = globalThis,
	webdriver: boolean = globalThis.navigator?.webdriver === true
): void {
	if (!target || !webdriver) return;
	callCounts = new Map();
	Object.defineProperty(target, AUTOMATION_CALLS_PROPERTY, {
		value: () => Object.fromEntries(callCounts ?? []),
		configurable: true
	});
}

let current: InvokeFn = bridgeInvoke;

export function invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
	return current<T>(cmd, args);
}

/** Replaces the shell call (tests); `null` restores the bridge. */
export function setInvoke(fn: InvokeFn | null): void {
	current = fn ?? bridgeInvoke;
}
