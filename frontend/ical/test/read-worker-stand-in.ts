// A calendar-file worker for tests: the real protocol handler in this thread, messages cloned
// (and the bytes moved) as a worker would have them. Replies go out on a timer, or wait for
// `deliver` when made with `{ held: true }`.
import type { ReadWorker } from '../read-client';
import { answerReadRequest, type ReadReply, type ReadRequest } from '../read-protocol';

export class ReadWorkerStandIn implements ReadWorker {
	onmessage: ((event: MessageEvent<ReadReply>) => void) | null = null;
	onerror: ((event: ErrorEvent) => void) | null = null;
	terminated = false;
	readonly received: ReadRequest[] = [];
	readonly #held: ReadReply[] = [];

	constructor(private readonly options: { held?: boolean } = {}) {}

	postMessage(request: ReadRequest, transfer: Transferable[]): void {
		if (this.terminated) return;
		const moved = structuredClone(request, { transfer });
		this.received.push(moved);
		for (const reply of structuredClone(answerReadRequest(moved))) {
			if (this.options.held) this.#held.push(reply);
			else setTimeout(() => this.#send(reply), 0);
		}
	}

	/** Sends the held replies, those of the given requests' ids in that order or else all in arrival order. */
	deliver(order?: number[]): void {
		const replies = order ? order.flatMap((id) => this.#held.filter((r) => r.requestId === id)) : [...this.#held];
		this.#held.length = 0;
		for (const reply of replies) this.#send(reply);
	}

	fail(): void {
		// Node has no ErrorEvent; the client reads nothing of the event.
		this.onerror?.({ message: 'the worker script failed' } as ErrorEvent);
	}

	terminate(): void {
		this.terminated = true;
	}

	#send(reply: ReadReply): void {
		if (!this.terminated) this.onmessage?.(new MessageEvent('message', { data: reply }));
	}
}
