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
	readonly #answering: Promise<void>[] = [];

	constructor(private readonly options: { held?: boolean } = {}) {}

	postMessage(request: ReadRequest, transfer: Transferable[]): void {
		if (this.terminated) return;
		// A file goes as it is: a worker gets the same immutable file, and the DOM stand-in's files
		// do not survive node's cloning.
		const moved = request.content instanceof Blob ? { ...structuredClone({ ...request, content: null }), content: request.content } : structuredClone(request, { transfer });
		this.received.push(moved);
		const answered = answerReadRequest(moved).then((replies) => {
			for (const reply of structuredClone(replies)) {
				if (this.options.held) this.#held.push(reply);
				else setTimeout(() => this.#send(reply), 0);
			}
		});
		this.#answering.push(answered);
	}

	/** Sends the held replies, those of the given requests' ids in that order or else all in arrival order. */
	async deliver(order?: number[]): Promise<void> {
		await Promise.all(this.#answering);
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
