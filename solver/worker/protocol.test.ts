import { beforeAll, describe, expect, test } from 'vitest';
import { createRequestHandler } from './protocol';
import type { Solver } from './solver';
import { loadBuiltSolver } from './test-support';
import type { SolveReply } from './types';

const SCRIPT = 'dominio P, E [1, 7]\nNota = (P + E) / 2\nAprobar: Nota >= 4';
const UNBOUNDED = 'dominio x [0, inf]\nx >= 1';

let solver: Solver;
beforeAll(async () => {
	solver = await loadBuiltSolver();
});

function collect(load: Promise<Solver>) {
	const replies: SolveReply[] = [];
	const handle = createRequestHandler(load, (reply) => replies.push(reply));
	return { replies, handle };
}

describe('solver worker protocol', () => {
	test('a success reply echoes the ids and carries the ten result fields in order', async () => {
		const { replies, handle } = collect(Promise.resolve(solver));
		await handle({ fs: SCRIPT, strategy: 'punto_medio', requestId: 7, escenarioId: 'esc-1' });
		expect(replies).toHaveLength(1);
		const [reply] = replies;
		expect(reply).toMatchObject({ hasError: false, requestId: 7, escenarioId: 'esc-1' });
		if (reply.hasError) throw new Error('unexpected failure');
		expect(Object.keys(reply.result)).toEqual([
			'feasible',
			'plan',
			'penalty',
			'strategy',
			'probability',
			'effectiveness',
			'montecarlo_samples',
			'constraint_violations',
			'libertad',
			'elapsed_ms'
		]);
		expect(reply.result.feasible).toBe(true);
		expect(reply.result.montecarlo_samples).toBe(2000);
		expect(Object.keys(reply.result.plan).sort()).toEqual(['E', 'Nota', 'P']);
		expect(reply.result.libertad).toEqual([
			expect.objectContaining({ label: 'Aprobar', raw: 'Aprobar: Nota >= 4' })
		]);
	});

	test('a request without escenarioId gets a reply whose escenarioId is undefined', async () => {
		const { replies, handle } = collect(Promise.resolve(solver));
		await handle({ fs: SCRIPT, strategy: 'punto_medio', requestId: 1 });
		expect(replies[0]).toHaveProperty('escenarioId', undefined);
		expect(replies[0].hasError).toBe(false);
	});

	test.each(['Balance', 'Punto_Medio', 42, undefined])('strategy %j is solved as punto_medio', async (strategy) => {
		const { replies, handle } = collect(Promise.resolve(solver));
		await handle({ fs: SCRIPT, strategy, requestId: 1 });
		expect(replies[0]).toMatchObject({ hasError: false, result: { strategy: 'punto_medio' } });
	});

	test('the strategy of the request is used', async () => {
		const { replies, handle } = collect(Promise.resolve(solver));
		await handle({ fs: SCRIPT, strategy: 'maximo_seguridad', requestId: 1 });
		expect(replies[0]).toMatchObject({ hasError: false, result: { strategy: 'maximo_seguridad' } });
	});

	test('a script with errors is a success reply with the messages', async () => {
		const { replies, handle } = collect(Promise.resolve(solver));
		await handle({ fs: 'dominio x [0, 1]', strategy: 'punto_medio', requestId: 3 });
		expect(replies[0]).toMatchObject({
			hasError: false,
			result: {
				feasible: false,
				constraint_violations: ['El script debe tener al menos una restricción (>=, <=, >, <, ==)']
			}
		});
	});

	test('a script with an infinite bound fails and the next request succeeds', async () => {
		const { replies, handle } = collect(Promise.resolve(solver));
		handle({ fs: UNBOUNDED, strategy: 'punto_medio', requestId: 1, escenarioId: 'a' });
		await handle({ fs: SCRIPT, strategy: 'punto_medio', requestId: 2, escenarioId: 'b' });
		expect(replies).toHaveLength(2);
		expect(replies[0]).toMatchObject({ hasError: true, requestId: 1, escenarioId: 'a' });
		if (!replies[0].hasError) throw new Error('expected a failure');
		expect(replies[0].error).toEqual(expect.any(String));
		expect(replies[0].error).not.toBe('Error al resolver');
		expect(replies[1]).toMatchObject({ hasError: false, requestId: 2, escenarioId: 'b' });
	});

	test.each([
		['a number', 42],
		['null', null],
		['missing', undefined],
		['an object', { text: SCRIPT }]
	])('an fs that is %s fails', async (_kind, fs) => {
		const { replies, handle } = collect(Promise.resolve(solver));
		await handle({ fs, strategy: 'punto_medio', requestId: 5 });
		expect(replies).toEqual([
			{ hasError: true, requestId: 5, escenarioId: undefined, error: expect.stringMatching(/.+/) }
		]);
	});

	test.each([
		['a bare text', 'boom', 'Error al resolver'],
		['an Error', new RangeError('fuera de rango'), 'fuera de rango'],
		['an Error without message', new Error(), '']
	])('a raised value that is %s', async (_kind, raised, error) => {
		const throwing: Solver = {
			solve() {
				throw raised;
			}
		};
		const { replies, handle } = collect(Promise.resolve(throwing));
		await handle({ fs: SCRIPT, strategy: 'punto_medio', requestId: 9, escenarioId: 'x' });
		expect(replies).toEqual([{ hasError: true, requestId: 9, escenarioId: 'x', error }]);
	});

	test('requests posted before the module has loaded are answered in order once it loads', async () => {
		let finishLoading!: (loaded: Solver) => void;
		const { replies, handle } = collect(new Promise<Solver>((resolve) => (finishLoading = resolve)));
		const handled = [
			handle({ fs: SCRIPT, strategy: 'minimo_esfuerzo', requestId: 1, escenarioId: 'a' }),
			handle({ fs: 17, strategy: 'punto_medio', requestId: 2, escenarioId: 'b' }),
			handle({ fs: SCRIPT, strategy: 'maximo_seguridad', requestId: 3 })
		];
		await new Promise((resolve) => setTimeout(resolve, 10));
		expect(replies).toEqual([]);
		finishLoading(solver);
		await Promise.all(handled);
		expect(replies.map((reply) => [reply.requestId, reply.hasError])).toEqual([
			[1, false],
			[2, true],
			[3, false]
		]);
	});

	test('when the module fails to load every request fails with the load error, also later ones', async () => {
		const { replies, handle } = collect(Promise.reject(new Error('no se pudo cargar')));
		await handle({ fs: SCRIPT, strategy: 'punto_medio', requestId: 1, escenarioId: 'a' });
		await new Promise((resolve) => setTimeout(resolve, 10));
		await handle({ fs: SCRIPT, strategy: 'punto_medio', requestId: 2 });
		expect(replies).toEqual([
			{ hasError: true, requestId: 1, escenarioId: 'a', error: 'no se pudo cargar' },
			{ hasError: true, requestId: 2, escenarioId: undefined, error: 'no se pudo cargar' }
		]);
	});

	test('a reply that cannot be posted does not stop later replies', async () => {
		const posted: number[] = [];
		const handle = createRequestHandler(Promise.resolve(solver), (reply) => {
			if (reply.requestId === 1) throw new Error('DataCloneError');
			posted.push(reply.requestId);
		});
		const first = handle({ fs: SCRIPT, strategy: 'punto_medio', requestId: 1 });
		const second = handle({ fs: SCRIPT, strategy: 'punto_medio', requestId: 2 });
		await expect(first).rejects.toThrow();
		await second;
		expect(posted).toEqual([2]);
	});
});
