import { readFileSync } from 'node:fs';
import { loadSolver } from './solver';

/** The built module, loaded the way node needs it: the bytes handed over directly. */
export function loadBuiltSolver() {
	return loadSolver({ wasmBinary: readFileSync(new URL('./generated/solver.wasm', import.meta.url)) });
}
