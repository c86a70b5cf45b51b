import createSolverModule, { type SolverModuleOptions } from './generated/solver.js';
import type { JsSolverResult } from './types';

export interface Solver {
	/** Throws an Error when the script cannot be solved (for instance unbounded grades). */
	solve(script: string, config: unknown): JsSolverResult;
}

/** Instantiates the WebAssembly solver; in a browser it fetches solver.wasm next to the glue. */
export async function loadSolver(options?: SolverModuleOptions): Promise<Solver> {
	const module = await createSolverModule(options);
	return {
		solve(script, config) {
			const outcome = module.solve(script, config);
			if ('error' in outcome) throw new Error(outcome.error);
			return outcome.result;
		}
	};
}
