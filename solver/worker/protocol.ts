import type { Solver } from './solver';
import type { JsSolverResult, SolveReply } from './types';

const NOT_AN_ERROR_TEXT = 'Error al resolver';

function solverConfig(strategy: unknown) {
	return { strategy, montecarlo_n: 2000, default_domain_lo: 0, default_domain_hi: 100 };
}

function copyResult(result: JsSolverResult): JsSolverResult {
	return {
		feasible: result.feasible,
		plan: result.plan,
		penalty: result.penalty,
		strategy: result.strategy,
		probability: result.probability,
		effectiveness: result.effectiveness,
		montecarlo_samples: result.montecarlo_samples,
		constraint_violations: result.constraint_violations,
		libertad: result.libertad,
		elapsed_ms: result.elapsed_ms
	};
}

/**
 * Returns the handler for incoming request messages. Every request gets exactly one reply
 * through `post`, in arrival order, also for requests that arrive while `solver` is still
 * loading; when loading fails, every request fails with the load error.
 */
export function createRequestHandler(solver: Promise<Solver>, post: (reply: SolveReply) => void) {
	let queue: Promise<void> = Promise.resolve();
	// A load failure is reported to each request, not as an unhandled rejection.
	solver.catch(() => undefined);

	async function answer(message: unknown) {
		const { fs, strategy, requestId, escenarioId } = (message ?? {}) as Record<string, unknown>;
		const ids = { requestId: requestId as number, escenarioId: escenarioId as string | undefined };
		try {
			const loaded = await solver;
			if (typeof fs !== 'string') throw new TypeError('El script a resolver no es un texto');
			const result = loaded.solve(fs, solverConfig(strategy));
			post({ hasError: false, ...ids, result: copyResult(result) });
		} catch (error) {
			post({ hasError: true, ...ids, error: error instanceof Error ? error.message : NOT_AN_ERROR_TEXT });
		}
	}

	return (message: unknown): Promise<void> => {
		const reply = queue.then(() => answer(message));
		// A failing post must not stop the replies to later requests.
		queue = reply.catch(() => undefined);
		return reply;
	};
}
