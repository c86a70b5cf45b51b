// The scenarios page's solver channel: its worker starts with the first request, so a visit
// whose results are all at hand starts none.
import type { SolveReply } from '$solver/client';
import type { SolveChannel } from './solving';

/** What the channel needs of a started solver. */
export interface StartedSolver extends SolveChannel {
	terminate(): void;
}

export class LazySolver implements SolveChannel {
	#solver: StartedSolver | null = null;
	#startError: string | null = null;
	#failedRequests = 0;

	constructor(
		private readonly start: () => StartedSolver,
		private readonly logError: (error: unknown) => void = (error) => console.error(error)
	) {}

	solve(fs: string, strategy: string, escenarioId?: string, onPosted?: (requestId: number) => void): Promise<SolveReply> {
		if (!this.#solver && this.#startError === null) {
			try {
				this.#solver = this.start();
			} catch (error) {
				this.logError(error);
				this.#startError = error instanceof Error ? error.message : 'Error al resolver';
			}
		}
		// Without a worker no answer would ever come: every request fails at once, as a failed solve.
		if (!this.#solver) {
			const requestId = ++this.#failedRequests;
			onPosted?.(requestId);
			return Promise.resolve({ hasError: true, requestId, escenarioId, error: this.#startError! });
		}
		return this.#solver.solve(fs, strategy, escenarioId, onPosted);
	}

	terminate(): void {
		this.#solver?.terminate();
	}
}
