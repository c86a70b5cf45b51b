// Events raised by the shell (deep links, emitted events), delivered through its bridge.

export interface ShellEvent<T> {
	event: string;
	id: number;
	payload: T;
}

export type Unlisten = () => Promise<void>;

interface EventBridge {
	listen(event: string, handler: (event: ShellEvent<unknown>) => void): Promise<Unlisten>;
}

/** Runs the handler for every event of that name; resolves with the function that stops it. */
export function listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<Unlisten> {
	const bridge = (globalThis as { __ZELBORA__?: EventBridge }).__ZELBORA__;
	if (!bridge) return Promise.reject('shell bridge unavailable');
	return bridge.listen(event, handler as (event: ShellEvent<unknown>) => void);
}
