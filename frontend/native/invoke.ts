// The one seam between the pages and the native shell. Tests swap it with setInvoke.

export type InvokeFn = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

interface ShellBridge {
	invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
}

const bridgeInvoke: InvokeFn = <T>(cmd: string, args?: Record<string, unknown>) => {
	const bridge = (globalThis as { __ZELBORA__?: ShellBridge }).__ZELBORA__;
	if (!bridge) return Promise.reject('shell bridge unavailable');
	return bridge.invoke(cmd, args) as Promise<T>;
};

let current: InvokeFn = bridgeInvoke;

export function invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
	return current<T>(cmd, args);
}

/** Replaces the shell call (tests); `null` restores the bridge. */
export function setInvoke(fn: InvokeFn | null): void {
	current = fn ?? bridgeInvoke;
}
