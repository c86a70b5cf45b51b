// Types of the emscripten module built into this folder by the solver's CMake build.
import type { JsSolverResult } from '../types';

export type RawSolveOutcome = { result: JsSolverResult } | { error: string };

export interface SolverModule {
	/** Never throws for a solve failure: it comes back as `{ error }`. */
	solve(script: string, config: unknown): RawSolveOutcome;
	validate(script: string, config: unknown): { valid: boolean; errors: string[] };
}

export interface SolverModuleOptions {
	wasmBinary?: ArrayBuffer | Uint8Array;
	locateFile?: (path: string, prefix: string) => string;
	printErr?: (text: string) => void;
}

export default function createSolverModule(options?: SolverModuleOptions): Promise<SolverModule>;
