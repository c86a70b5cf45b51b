import type { SolveReply, SolveRequest } from './types';

export type { JsSolverResult, LibertadEntry, SolveReply } from './types';

/**
 * The page's handle on one solver worker. Request ids start at 1 for every client; replies
 * come back in request order. After `terminate` outstanding requests are never answered.
 */
export class SolverClient {
	#worker: Worker;
	#nextRequestId = 0;
	#pending = new Map<number, { escenarioId?: string; settle: (reply: SolveReply) => void }>();

	constructor() {
		this.#worker = new Worker(new URL('./solver.worker.ts', import.meta.url), { type: 'module' });
		this.#worker.onmessage = (event: MessageEvent<SolveReply>) => {
			const pending = this.#pending.get(event.data.requestId);
			this.#pending.delete(event.data.requestId);
			pending?.settle(event.data);
		};
		// The worker script itself failed: nothing will answer what is waiting.
		this.#worker.onerror = (event) => {
			const error = event.message || 'Error al resolver';
			for (const [requestId, { escenarioId, settle }] of this.#pending) {
				settle({ hasError: true, requestId, escenarioId, error });
			}
			this.#pending.clear();
		};
	}

	/**
	 * Posts one request; the promise resolves with its reply, successful or not. `onPosted`
	 * learns the request's id as it is posted, for callers that match replies to requests.
	 */
	solve(
		fs: string,
		strategy: string,
		escenarioId?: string,
		onPosted?: (requestId: number) => void
	): Promise<SolveReply> {
		const requestId = ++this.#nextRequestId;
		const request: SolveRequest = { fs, strategy, requestId };
		if (escenarioId !== undefined) request.escenarioId = escenarioId;
		return new Promise((resolve) => {
			this.#pending.set(requestId, { escenarioId, settle: resolve });
			this.#worker.postMessage(request);
			onPosted?.(requestId);
		});
	}

	terminate(): void {
		this.#worker.terminate();
		this.#pending.clear();
	}
}
