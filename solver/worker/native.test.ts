// The WebAssembly build must give exactly the native driver's results.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { createRequestHandler } from './protocol';
import { loadBuiltSolver } from './test-support';
import type { SolveReply } from './types';

const solverCli = process.env.SOLVER_CLI ?? fileURLToPath(new URL('../../out/solver/solver_cli', import.meta.url));

const SCRIPTS: Record<string, string> = {
	typical: [
		'dominio Parcial1, Parcial2, Examen [1, 7]',
		'Presentacion: P = prom(Parcial1, Parcial2)',
		'Nota = 0.3 * P + 0.7 * Examen',
		'Aprobar: Nota >= 4',
		'// el examen no puede bajar de 3',
		'Examen >= 3'
	].join('\n'),
	functions: [
		'dominio a, b, c [0, 10]',
		'm = min(a, b, c)',
		'M = max(a, b, c)',
		'k = cada(a, b) + escalon(c - 5)',
		'M - m <= 4',
		'k >= 3',
		'a ** 2 + b / 3 > 12'
	].join('\n'),
	'given grades': 'dominio Nota [1, 7]\nNota = 4\nNota > 4\nNota >= 4\nNota == 4',
	'unicode names': 'dominio Año, Índice [0, 10]\nÚltima: Año * 2 + Índice >= 12\nÍndice <= Año',
	'default domain and equality': 'x + y == 30\nx - y >= 4',
	'division by zero': 'dominio x [0, 10]\nq = x / 0\nq >= 1\nx / (0 * -1) <= 3\nx >= 2',
	'crlf lines and errors': 'dominio x [0, 10]\r\n\r\nx != 4\r\ny = ;\r\nx >= 1\r\n',
	'no constraint': 'dominio x [0, 10]\nz = x * 2',
	empty: '// solo comentarios\n',
	'infinite bound': 'dominio x [0, inf]\nx >= 1'
};
const STRATEGIES = ['punto_medio', 'minimo_esfuerzo', 'maximo_seguridad', 'minimo_varianza'];

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

function numbersBack(value: Json): Json {
	if (value === 'NaN') return NaN;
	if (value === 'Infinity') return Infinity;
	if (value === '-Infinity') return -Infinity;
	return value;
}

function withoutElapsed(reply: SolveReply) {
	if (reply.hasError) return reply;
	const { elapsed_ms: _elapsed, ...result } = reply.result;
	return { ...reply, result };
}

let folder: string;
let handle: (message: unknown) => Promise<void>;
let replies: SolveReply[];

beforeAll(() => {
	// A missing driver fails the comparison rather than skipping it: the build makes it.
	if (!existsSync(solverCli)) throw new Error(`${solverCli} not found: build it (scripts/build.sh) or set SOLVER_CLI`);
	folder = mkdtempSync(join(tmpdir(), 'solver-native-'));
	replies = [];
	handle = createRequestHandler(loadBuiltSolver(), (reply) => replies.push(reply));
});
afterAll(() => rmSync(folder, { recursive: true, force: true }));

function nativeReply(script: string, strategy: string, requestId: number): SolveReply {
	const path = join(folder, `${requestId}.txt`);
	writeFileSync(path, script);
	const config = JSON.stringify({ strategy, montecarlo_n: 2000, default_domain_lo: 0, default_domain_hi: 100 });
	try {
		const out = JSON.parse(execFileSync(solverCli, [path, '--config', config], { encoding: 'utf8', stdio: 'pipe' }));
		delete out.elapsed_ms;
		for (const key of ['penalty', 'probability', 'effectiveness']) out[key] = numbersBack(out[key]);
		for (const name of Object.keys(out.plan)) out.plan[name] = numbersBack(out.plan[name]);
		out.libertad = out.libertad.map((entry: Record<string, Json>) => ({
			label: entry.label,
			raw: entry.raw,
			slack: numbersBack(entry.slack),
			penalty: numbersBack(entry.penalty)
		}));
		return { hasError: false, requestId, escenarioId: undefined, result: out };
	} catch (error) {
		const failure = error as { status?: number; stderr?: string };
		if (failure.status !== 1) throw error;
		return { hasError: true, requestId, escenarioId: undefined, error: String(failure.stderr).trimEnd() };
	}
}

describe('WebAssembly results against the native driver', () => {
	const cases = Object.keys(SCRIPTS).flatMap((name) => STRATEGIES.map((strategy) => [name, strategy]));
	test.each(cases)('%s with %s', async (name, strategy) => {
		const requestId = replies.length + 1;
		await handle({ fs: SCRIPTS[name], strategy, requestId });
		const wasm = replies[replies.length - 1];
		expect(withoutElapsed(wasm)).toStrictEqual(nativeReply(SCRIPTS[name], strategy, requestId));
	});
});
