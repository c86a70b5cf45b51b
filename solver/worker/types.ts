/** One constraint's room to spare, as the solver reports it. */
export interface LibertadEntry {
	/** Undefined or, once stored, absent for a constraint written without a label. */
	label?: string;
	/** The constraint's line as written. */
	raw: string;
	slack: number;
	penalty: number;
}

/** What `solve` returns for a script. */
export interface JsSolverResult {
	feasible: boolean;
	plan: Record<string, number>;
	penalty: number;
	strategy: string;
	probability: number;
	effectiveness: number;
	montecarlo_samples: number;
	constraint_violations: string[];
	libertad: LibertadEntry[];
	elapsed_ms: number;
}

/** Page to worker. */
export interface SolveRequest {
	fs: string;
	strategy: string;
	requestId: number;
	escenarioId?: string;
}

/** Worker to page: exactly one per request, in request order. */
export type SolveReply =
	| { hasError: false; requestId: number; escenarioId: string | undefined; result: JsSolverResult }
	| { hasError: true; requestId: number; escenarioId: string | undefined; error: string };
