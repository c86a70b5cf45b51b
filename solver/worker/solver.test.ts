import { beforeAll, describe, expect, test } from 'vitest';
import { loadSolver, type Solver } from './solver';
import { loadBuiltSolver } from './test-support';

const SCRIPT = 'dominio x [0, 10]\nx >= 2';

let solver: Solver;
beforeAll(async () => {
	solver = await loadBuiltSolver();
});

describe('solver module binding', () => {
	const cyclic: Record<string, unknown> = { montecarlo_n: 10 };
	cyclic.self = cyclic;

	// montecarlo_samples echoes the resolved montecarlo_n, so it shows which record was used.
	test.each([
		['a whole number', { montecarlo_n: 10 }, 10],
		['a whole number written with a point', { montecarlo_n: 10.0 }, 10],
		['a fractional whole-number field', { montecarlo_n: 10, popsize: 2.5 }, 2000],
		['a text in a whole-number field', { montecarlo_n: '10' }, 2000],
		['a number beyond 32 bits', { montecarlo_n: 2 ** 31 }, 2000],
		['a null field', { montecarlo_n: null }, 2000],
		['an undefined field', { montecarlo_n: 10, popsize: undefined }, 10],
		['a strategy that is a number', { montecarlo_n: 10, strategy: 7 }, 2000],
		['a boolean number field', { montecarlo_n: 10, penalty_weight: true }, 2000],
		['a boolean strategy', { montecarlo_n: 10, strategy: false }, 2000],
		['a strategy text', { montecarlo_n: 10, strategy: 'maximo_seguridad' }, 10],
		['non-ASCII keys beside the known ones', { montecarlo_n: 10, 'año': 1, '': 'x' }, 10],
		['a nested object in an unknown key', { montecarlo_n: 10, extra: { deep: [1, 2] } }, 10],
		['a cyclic object', cyclic, 10],
		['an infinite number field', { montecarlo_n: 10, penalty_weight: Infinity }, 10],
		['a function in a number field', { montecarlo_n: 10, feasibility_tol: () => 1 }, 2000],
		['null', null, 2000],
		['undefined', undefined, 2000],
		['a text', 'montecarlo_n', 2000],
		['an array', [10], 2000]
	])('configuration with %s', (_kind, config, samples) => {
		expect(solver.solve(SCRIPT, config).montecarlo_samples).toBe(samples);
	});

	test('not-a-number and infinities survive, and a missing label is present as undefined', () => {
		const result = solver.solve('dominio x [0, 10]\nx / 0 >= 1\nFinal: x >= 1', { montecarlo_n: 10 });
		expect(result.libertad).toHaveLength(2);
		expect(Object.keys(result.libertad[0])).toEqual(['label', 'raw', 'slack', 'penalty']);
		expect(result.libertad[0].label).toBeUndefined();
		expect(result.libertad[0].slack).toBeNaN();
		expect(result.libertad[0].penalty).toBe(1e6);
		expect(result.libertad[1].label).toBe('Final');
		const invalid = solver.solve('dominio x [0, 1]', {});
		expect(invalid.penalty).toBe(Infinity);
	});

	test.each([
		['maximo_seguridad', 'maximo_seguridad'],
		['mínimo_esfuerzo', 'punto_medio'],
		['minimo_esfuerzo\u0000', 'punto_medio']
	])('the strategy text %j selects %s', (strategy, used) => {
		expect(solver.solve(SCRIPT, { strategy, montecarlo_n: 10 }).strategy).toBe(used);
	});

	test('a NUL character in a line survives in the result', () => {
		const result = solver.solve('dominio x [0, 10]\nx >= 1\u0000', { montecarlo_n: 10 });
		expect(result.libertad.map((entry) => entry.raw)).toEqual(['x >= 1\u0000']);
	});

	test('texts cross the boundary as UTF-8 both ways', () => {
		const result = solver.solve('dominio Año, Índice [0, 10]\nAño + Índice >= 3\n¿qué?', {});
		expect(result.constraint_violations).toEqual(["Línea 3: no se pudo interpretar — '¿qué?'"]);
		const solved = solver.solve('dominio Año, Índice [0, 10]\nÚltima: Año + Índice >= 3', {
			montecarlo_n: 10
		});
		expect(Object.keys(solved.plan).sort()).toEqual(['Año', 'Índice']);
		expect(solved.libertad[0].label).toBe('Última');
	});

	test('plan is a plain object, also for a variable named __proto__', () => {
		const result = solver.solve('dominio __proto__ [0, 10]\n__proto__ >= 2', { montecarlo_n: 10 });
		expect(Object.getPrototypeOf(result.plan)).toBe(Object.prototype);
		expect(Object.keys(result.plan)).toEqual(['__proto__']);
		expect(Object.getOwnPropertyDescriptor(result.plan, '__proto__')?.value).toEqual(expect.any(Number));
	});

	test.each([
		['an infinite bound', 'dominio x [0, inf]\nx >= 1'],
		['reversed bounds', 'dominio x [5, 1]\nx >= 1'],
		['a not-a-number bound', 'dominio x [nan, 1]\nx >= 1']
	])('%s raises an Error and the module stays usable', (_kind, script) => {
		expect(() => solver.solve(script, {})).toThrow(Error);
		expect(solver.solve(SCRIPT, { montecarlo_n: 10 }).feasible).toBe(true);
	});

	test('bytes that are no WebAssembly module make loading fail', async () => {
		await expect(loadSolver({ wasmBinary: new Uint8Array([0, 1, 2, 3]), printErr: () => {} })).rejects.toThrow();
	});
});
