import { beforeAll, describe, expect, test, vi } from 'vitest';
import { scenarioHash } from '$data';
import type { Escenario, EscenarioResult } from '$data';
import type { JsSolverResult, SolveReply } from '$solver/client';
import { createRequestHandler } from '$solver/protocol';
import type { Solver } from '$solver/solver';
import { loadBuiltSolver } from '$solver/test-support';
import {
	cardState,
	createSolvingState,
	fragmentScenarioId,
	legendText,
	overviewCounts,
	plainDecimal,
	ScenarioSolving,
	solverText,
	type OverviewResults,
	type ScenarioStore,
	type SolveChannel
} from './solving';

const RULES = [
	'dominio C1, C2, Ex [1, 7]',
	'NF = prom(C1, C2) * 0.6 + Ex * 0.4',
	'Aprobación: NF >= 4',
	'Mínimo certámenes: cada(C1, C2) >= 3'
].join('\n');

test.each([
	['', ''],
	['#', ''],
	['#c1-cinco', 'c1-cinco'],
	['#a%20b', 'a b'],
	['#50%zz', '50%zz'],
	['#%E0%A4%A', '%E0%A4%A']
])('the fragment %j names the scenario %j', (hash, id) => {
	expect(fragmentScenarioId(hash)).toBe(id);
});

function escenario(id: string, changes: Partial<Escenario> = {}): Escenario {
	return {
		id,
		name: id,
		scriptRaw: RULES,
		variableEntries: {},
		renderTypes: ['constraint'],
		lastResult: null,
		lastStrategy: 'punto_medio',
		lastHash: '',
		...changes
	};
}

/** The scenario collection's merging behaviour over a plain map, with its calls recorded. */
function storeOf(...records: Escenario[]) {
	const map = new Map(records.map((e) => [e.id, e]));
	const calls: [string, string, unknown][] = [];
	const change = (id: string, changes: Partial<Escenario>) => {
		const current = map.get(id);
		if (current) map.set(id, { ...current, ...changes });
	};
	const store: ScenarioStore & { map: typeof map; calls: typeof calls } = {
		map,
		calls,
		get: (id) => map.get(id),
		all: () => [...map.values()],
		update: (id, changes) => {
			calls.push(['update', id, changes]);
			change(id, changes);
		},
		setLastResult: (id, lastResult) => {
			calls.push(['setLastResult', id, lastResult]);
			change(id, { lastResult });
		},
		setLastHash: (id, lastHash) => {
			calls.push(['setLastHash', id, lastHash]);
			change(id, { lastHash });
		}
	};
	return store;
}

const answer = (feasible: boolean, probability: number): JsSolverResult => ({
	feasible,
	plan: { C1: 4 },
	penalty: 0,
	strategy: 'punto_medio',
	probability,
	effectiveness: 0,
	montecarlo_samples: 2000,
	constraint_violations: [],
	libertad: [],
	elapsed_ms: 3
});

/** A channel whose replies the test sends by hand, in any order. */
function manualChannel() {
	const posted: { requestId: number; fs: string; strategy: string; escenarioId?: string; reply: (r: SolveReply) => void }[] =
		[];
	let nextId = 0;
	const channel: SolveChannel = {
		solve(fs, strategy, escenarioId, onPosted) {
			const requestId = ++nextId;
			return new Promise((resolve) => {
				posted.push({ requestId, fs, strategy, escenarioId, reply: resolve });
				onPosted?.(requestId);
			});
		}
	};
	const succeed = async (index: number, result: JsSolverResult) => {
		const { requestId, escenarioId, reply } = posted[index];
		reply({ hasError: false, requestId, escenarioId, result });
		await Promise.resolve();
	};
	const fail = async (index: number, error: string) => {
		const { requestId, escenarioId, reply } = posted[index];
		reply({ hasError: true, requestId, escenarioId, error });
		await Promise.resolve();
	};
	return { channel, posted, succeed, fail };
}

describe('solverText', () => {
	test.each([
		['no entries', {}, RULES],
		['only nulls', { C1: null, C2: null }, RULES],
		['entry order, nulls left out', { C2: 4.5, C1: null, Ex: 55 }, `${RULES}\nC2 = 4.5\nEx = 55`],
		['an entry no longer in the rules is still sent', { Old: 3 }, `${RULES}\nOld = 3`],
		['exponent forms spelled out', { a: 1e-7, b: -2.5e-8, c: 1e21 }, `${RULES}\na = 0.0000001\nb = -0.000000025\nc = 1000000000000000000000`]
	])('%s', (_, variableEntries, text) => {
		expect(solverText({ scriptRaw: RULES, variableEntries })).toBe(text);
	});

	test.each([
		[55, '55'],
		[4.5, '4.5'],
		[0.000001, '0.000001'],
		[1e-7, '0.0000001'],
		[1.2345e-10, '0.00000000012345'],
		[1.5e21, '1500000000000000000000'],
		[-3, '-3']
	])('plainDecimal(%s)', (value, text) => {
		expect(plainDecimal(value)).toBe(text);
		expect(Number(text)).toBe(value);
	});
});

describe('detail evaluation and answers', () => {
	function detailOf(record: Escenario) {
		const store = storeOf(record);
		const manual = manualChannel();
		const state = createSolvingState();
		const solving = new ScenarioSolving(state, store, manual.channel, () => {});
		solving.select(record.id);
		return { store, state, solving, ...manual };
	}

	test('a stored result whose hash matches is shown without a request', () => {
		const stored: EscenarioResult = { ...answer(true, 0.5), constraint_violations: [], libertad: [] };
		const record = escenario('a', { lastResult: stored, lastHash: scenarioHash(RULES, 'punto_medio') });
		const { state, solving, posted } = detailOf(record);
		solving.evaluateDetail();
		expect(posted).toEqual([]);
		expect(state.currentResult).toBe(stored);
	});

	test.each([
		['blank rules', '  \n '],
		['no readable statement', '// nada\n???']
	])('%s send nothing and show no result', (_, scriptRaw) => {
		const { state, solving, posted } = detailOf(escenario('a', { scriptRaw }));
		solving.evaluateDetail();
		expect(posted).toEqual([]);
		expect([state.currentResult, state.solving]).toEqual([null, false]);
	});

	test('without a worker nothing is sent and no result is shown', () => {
		const store = storeOf(escenario('a', { lastResult: { ...answer(true, 1), plan: {} } }));
		const state = createSolvingState();
		const solving = new ScenarioSolving(state, store, null);
		solving.select('a');
		solving.evaluateDetail();
		expect([state.currentResult, state.solving]).toEqual([null, false]);
	});

	test('a success is shown and stored: the result, then the hash of what was sent', async () => {
		const { store, state, solving, posted, succeed } = detailOf(escenario('a', { variableEntries: { C1: 5 } }));
		solving.evaluateDetail();
		expect(state.solving).toBe(true);
		expect(posted.map((p) => [p.requestId, p.fs, p.strategy, p.escenarioId])).toEqual([
			[1, `${RULES}\nC1 = 5`, 'punto_medio', undefined]
		]);
		await succeed(0, answer(true, 0.512));
		const kept = { feasible: true, plan: { C1: 4 }, probability: 0.512, constraint_violations: [], libertad: [] };
		expect(state.currentResult).toEqual(kept);
		expect(state.solving).toBe(false);
		expect(store.calls).toEqual([
			['setLastResult', 'a', kept],
			['setLastHash', 'a', scenarioHash(`${RULES}\nC1 = 5`, 'punto_medio')]
		]);
	});

	test('absent lists come back as empty lists', async () => {
		const { state, solving, succeed } = detailOf(escenario('a'));
		solving.evaluateDetail();
		const bare = { ...answer(true, 1) } as Partial<JsSolverResult>;
		delete bare.constraint_violations;
		delete bare.libertad;
		await succeed(0, bare as JsSolverResult);
		expect(state.currentResult).toMatchObject({ constraint_violations: [], libertad: [] });
	});

	test('a failure goes to the console, shows no result and keeps the stored result', async () => {
		const stored = { ...answer(true, 0.3), plan: { C1: 2 }, constraint_violations: [], libertad: [] };
		const record = escenario('a', { lastResult: stored, lastHash: 'old' });
		const store = storeOf(record);
		const manual = manualChannel();
		const state = createSolvingState();
		const logged: string[] = [];
		const solving = new ScenarioSolving(state, store, manual.channel, (m) => logged.push(m));
		solving.select('a');
		expect(state.currentResult).toBe(stored);
		solving.evaluateDetail();
		await manual.fail(0, 'Módulo no cargado');
		expect([state.currentResult, state.solving, state.lastError]).toEqual([null, false, 'Módulo no cargado']);
		expect(logged).toEqual(['Módulo no cargado']);
		expect(store.calls).toEqual([]);
		expect(store.get('a')?.lastResult).toBe(stored);
	});

	test('an answer to an older request is ignored', async () => {
		const { store, state, solving, succeed } = detailOf(escenario('a'));
		solving.evaluateDetail();
		store.map.set('a', { ...store.get('a')!, variableEntries: { C1: 6 } });
		solving.evaluateDetail();
		await succeed(0, answer(true, 0.1));
		expect(state.currentResult).toBeNull();
		expect(state.solving).toBe(true);
		await succeed(1, answer(true, 0.9));
		expect(state.currentResult?.probability).toBe(0.9);
		expect(store.calls.filter(([name]) => name === 'setLastResult')).toHaveLength(1);
	});

	test('inputs changed back to a cached state: the late answer is ignored', async () => {
		const stored = { ...answer(true, 0.338), constraint_violations: [], libertad: [] };
		const record = escenario('a', { lastResult: stored, lastHash: scenarioHash(RULES, 'punto_medio') });
		const { store, state, solving, posted, succeed } = detailOf(record);
		store.map.set('a', { ...store.get('a')!, variableEntries: { C1: 5 } });
		solving.evaluateDetail();
		expect(posted).toHaveLength(1);
		store.map.set('a', { ...store.get('a')!, variableEntries: { C1: null } });
		solving.evaluateDetail();
		expect([state.currentResult, state.solving]).toEqual([stored, false]);
		await succeed(0, answer(true, 0.512));
		expect(state.currentResult).toBe(stored);
		expect(store.calls).toEqual([]);
	});

	test('changing the strategy and back solves twice; only the latest result is stored', async () => {
		const { store, state, solving, posted, succeed } = detailOf(escenario('a'));
		solving.evaluateDetail();
		await succeed(0, answer(true, 0.338));
		solving.changeStrategy('minimo_esfuerzo');
		expect(state.currentResult).toBeNull();
		solving.evaluateDetail();
		await succeed(1, answer(true, 0.2));
		solving.changeStrategy('punto_medio');
		solving.evaluateDetail();
		await succeed(2, answer(true, 0.338));
		expect(posted.map((p) => p.strategy)).toEqual(['punto_medio', 'minimo_esfuerzo', 'punto_medio']);
		expect(store.get('a')).toMatchObject({
			lastStrategy: 'punto_medio',
			lastHash: scenarioHash(RULES, 'punto_medio'),
			lastResult: { probability: 0.338 }
		});
		solving.changeStrategy('punto_medio');
		expect(state.currentResult?.probability).toBe(0.338);
	});

	test('selecting shows the stored result at once and takes the stored strategy', () => {
		const stored = { ...answer(false, 0), constraint_violations: [], libertad: [] };
		const store = storeOf(escenario('a'), escenario('b', { lastResult: stored, lastStrategy: 'maximo_seguridad' }));
		const state = createSolvingState();
		const solving = new ScenarioSolving(state, store, manualChannel().channel);
		expect(solving.select('missing')).toBe(false);
		expect(solving.select('b')).toBe(true);
		expect(solving.select('b')).toBe(false);
		expect([state.selectedId, state.currentResult, state.strategy]).toEqual(['b', stored, 'maximo_seguridad']);
	});
});

describe('overview batch', () => {
	test('stored results fill in, the others are posted at once, answers are always stored', async () => {
		const cachedResult = { ...answer(true, 1), constraint_violations: [], libertad: [] };
		const store = storeOf(
			escenario('cached', { lastResult: cachedResult, lastStrategy: 'minimo_esfuerzo', lastHash: scenarioHash(RULES, 'minimo_esfuerzo') }),
			escenario('blank', { scriptRaw: ' ' }),
			escenario('fresh', { variableEntries: { C1: 1 } }),
			escenario('failing'),
			escenario('stale', { lastResult: cachedResult, lastHash: 'other' })
		);
		const manual = manualChannel();
		const state = createSolvingState();
		const solving = new ScenarioSolving(state, store, manual.channel);
		solving.runOverviewBatch();
		expect(manual.posted.map((p) => [p.requestId, p.escenarioId])).toEqual([
			[1, 'fresh'],
			[2, 'failing'],
			[3, 'stale']
		]);
		expect([...state.results]).toEqual([['cached', { feasible: true, probability: 1 }]]);

		// The user opens a scenario meanwhile: overview answers still count.
		solving.select('cached');
		const before = state.results;
		await manual.succeed(0, answer(false, 0));
		expect(state.results).not.toBe(before);
		await manual.fail(1, 'roto');
		store.map.delete('stale');
		await manual.succeed(2, answer(true, 0.5));
		expect([...state.results]).toEqual([
			['cached', { feasible: true, probability: 1 }],
			['fresh', { feasible: false, probability: 0 }],
			['failing', null],
			['stale', { feasible: true, probability: 0.5 }]
		]);
		expect(store.calls.map(([name, id]) => [name, id])).toEqual([
			['setLastResult', 'fresh'],
			['setLastHash', 'fresh'],
			// Removed meanwhile: the collection ignores the result, and no hash is stored.
			['setLastResult', 'stale']
		]);
		expect(store.get('fresh')?.lastHash).toBe(scenarioHash(`${RULES}\nC1 = 1`, 'punto_medio'));
		expect(state.currentResult).toBe(cachedResult);
	});

	test('answers that arrive before the page takes them in are drawn and stored together', async () => {
		const store = storeOf(escenario('a'), escenario('b', { variableEntries: { C1: 2 } }), escenario('c'));
		const manual = manualChannel();
		const state = createSolvingState();
		const waiting: (() => void)[] = [];
		const solving = new ScenarioSolving(state, store, manual.channel, undefined, (apply) => waiting.push(apply));
		solving.runOverviewBatch();
		const before = state.results;
		await manual.succeed(0, answer(true, 0.5));
		await manual.fail(1, 'roto');
		// Nothing shown or stored yet, and one taking-in asked for both answers.
		expect([state.results, store.calls, waiting.length]).toEqual([before, [], 1]);
		waiting.shift()!();
		expect([...state.results]).toEqual([
			['a', { feasible: true, probability: 0.5 }],
			['b', null]
		]);
		expect(store.calls.map(([name, id]) => [name, id])).toEqual([
			['setLastResult', 'a'],
			['setLastHash', 'a']
		]);
		// A later answer asks for a taking-in of its own.
		await manual.succeed(2, answer(false, 0));
		expect(waiting.length).toBe(1);
		waiting.shift()!();
		expect(state.results.get('c')).toEqual({ feasible: false, probability: 0 });
	});

	test('without a worker the waiting cards read as failed', () => {
		const store = storeOf(escenario('a'));
		const state = createSolvingState();
		new ScenarioSolving(state, store, null).runOverviewBatch();
		expect([...state.results]).toEqual([['a', null]]);
	});

	test('going back empties the selection and runs a new batch', () => {
		const store = storeOf(escenario('a'));
		const manual = manualChannel();
		const state = createSolvingState();
		const solving = new ScenarioSolving(state, store, manual.channel);
		solving.select('a');
		solving.back();
		expect([state.selectedId, state.currentResult, manual.posted.length]).toEqual(['', null, 1]);
	});
});

describe('counts, legend and cards', () => {
	const scenarios = [
		escenario('g'),
		escenario('f'),
		escenario('n'),
		escenario('e'),
		escenario('w'),
		escenario('blank', { scriptRaw: '' }),
		escenario('comments', { scriptRaw: '// solo comentarios' })
	];
	const results: OverviewResults = new Map([
		['g', { feasible: true, probability: 0.9999 }],
		['f', { feasible: true, probability: 0.9995 }],
		['n', { feasible: false, probability: 1 }],
		['e', null]
	]);

	test('every scenario counts once', () => {
		expect(overviewCounts(scenarios, results)).toEqual({
			garantizados: 1,
			factibles: 1,
			noFactibles: 2,
			sinDatos: 2,
			resolviendo: 1
		});
		expect(overviewCounts([], new Map())).toEqual({ garantizados: 0, factibles: 0, noFactibles: 0, sinDatos: 0, resolviendo: 0 });
	});

	test.each([
		['garantizados', 1, '1 garantizado'],
		['garantizados', 2, '2 garantizados'],
		['factibles', 0, '0 factibles'],
		['noFactibles', 1, '1 no factible'],
		['noFactibles', 3, '3 no factibles'],
		['sinDatos', 1, '1 sin datos'],
		['sinDatos', 2, '2 sin datos'],
		['resolviendo', 2, '2 resolviendo']
	] as const)('legend %s %i', (key, count, text) => {
		expect(legendText(key, count)).toBe(text);
	});

	test.each([
		['g', { kind: 'result', feasible: true, probability: 0.9999, percent: '100%' }],
		['f', { kind: 'result', feasible: true, probability: 0.9995, percent: '100%' }],
		['e', { kind: 'error' }],
		['w', { kind: 'resolviendo' }],
		['comments', { kind: 'sin-reglas' }]
	])('card of %s', (id, state) => {
		expect(cardState(scenarios.find((e) => e.id === id)!, results)).toEqual(state);
	});

	// The halves that a product with 100 in binary puts just below .5.
	test.each([
		[0.505, '51%'],
		[0.512, '51%'],
		[0.285, '29%'],
		[0.145, '15%'],
		[0.565, '57%'],
		[0.575, '58%'],
		[0.2849, '28%'],
		[0.0049, '0%'],
		[0.005, '1%'],
		[0, '0%']
	])('whole percent of %s rounds halves upward: %s', (probability, percent) => {
		expect(cardState(escenario('x'), new Map([['x', { feasible: true, probability }]]))).toMatchObject({ percent });
	});
});

describe('against the real solver', () => {
	let solver: Solver;
	beforeAll(async () => {
		solver = await loadBuiltSolver();
	});

	/** The worker's protocol and module in-process, with the worker boundary's structured clones. */
	function realChannel(): SolveChannel & { posted: number } {
		let nextId = 0;
		const waiting = new Map<number, (reply: SolveReply) => void>();
		const handle = createRequestHandler(Promise.resolve(solver), (reply) => {
			waiting.get(reply.requestId)?.(structuredClone(reply));
		});
		return {
			posted: 0,
			solve(fs, strategy, escenarioId, onPosted) {
				const requestId = ++nextId;
				this.posted++;
				return new Promise((resolve) => {
					waiting.set(requestId, resolve);
					void handle(structuredClone({ fs, strategy, requestId, ...(escenarioId ? { escenarioId } : {}) }));
					onPosted?.(requestId);
				});
			}
		};
	}

	const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

	test.each([
		[{}, 'punto_medio', true, 0.338, { C1: 4, C2: 4, Ex: 4, NF: 4 }, [0, 1]],
		[{ C1: 5 }, 'punto_medio', true, 0.512, { C1: 5, C2: 4, Ex: 4, NF: 4.3 }, [0.3, 1]],
		[{ C1: 5 }, 'minimo_esfuerzo', true, 0.512, { C1: 5, C2: 3, Ex: 4, NF: 4 }, [0, 0]],
		[{ C1: 5 }, 'maximo_seguridad', true, 0.512, { C1: 5, C2: 7, Ex: 7, NF: 6.4 }, [2.4, 2]],
		[{ C1: 1 }, 'punto_medio', false, 0, undefined, [0.0116, -2]]
	] as const)('%o with %s', async (variableEntries, strategy, feasible, probability, plan, slacks) => {
		const store = storeOf(escenario('a', { variableEntries: { ...variableEntries }, lastStrategy: strategy }));
		const state = createSolvingState();
		const solving = new ScenarioSolving(state, store, realChannel());
		solving.select('a');
		solving.evaluateDetail();
		await vi.waitFor(() => expect(state.solving).toBe(false));
		const result = state.currentResult!;
		expect([result.feasible, result.probability]).toEqual([feasible, probability]);
		if (plan) {
			for (const [name, value] of Object.entries(plan)) expect((result.plan as Record<string, number>)[name]).toBeCloseTo(value, 6);
		}
		expect(result.libertad.map((entry) => entry.slack)).toEqual(slacks.map((slack) => expect.closeTo(slack, 3)));
		if (!feasible) expect(result.constraint_violations).toEqual(['Mínimo certámenes: cada(C1, C2) >= 3']);
		expect(Object.keys(result)).toEqual(['feasible', 'plan', 'probability', 'constraint_violations', 'libertad']);
		expect(store.get('a')?.lastHash).toBe(scenarioHash(solverText(store.get('a')!), strategy));

		// The stored result now holds: evaluating again asks nothing.
		const channel = realChannel();
		const again = new ScenarioSolving(createSolvingState(), store, channel);
		again.select('a');
		again.evaluateDetail();
		await settle();
		expect(channel.posted).toBe(0);
		expect(again.state.currentResult).toBe(store.get('a')?.lastResult);
	});

	test('an overview batch over the seeded scenarios', async () => {
		const store = storeOf(
			escenario('c5', { variableEntries: { C1: 5 } }),
			escenario('c1', { variableEntries: { C1: 1 } }),
			escenario('t', { scriptRaw: 'dominio T [1, 7]\nNF = 0.5 * 6 + 0.5 * T\nNF >= 3.5' }),
			escenario('blank', { scriptRaw: '' })
		);
		const state = createSolvingState();
		const channel = realChannel();
		new ScenarioSolving(state, store, channel).runOverviewBatch();
		expect(channel.posted).toBe(3);
		await vi.waitFor(() => expect(state.results.size).toBe(3));
		expect(overviewCounts(store.all(), state.results)).toEqual({
			garantizados: 1,
			factibles: 1,
			noFactibles: 1,
			sinDatos: 1,
			resolviendo: 0
		});
		expect(store.all().map((e) => cardState(e, state.results))).toMatchObject([
			{ percent: '51%' },
			{ percent: '0%', feasible: false },
			{ percent: '100%' },
			{ kind: 'sin-reglas' }
		]);
	});

	test('a not-a-number slack is kept as it came', async () => {
		const store = storeOf(escenario('a', { scriptRaw: 'dominio x [0, 10]\nx / 0 >= 1' }));
		const state = createSolvingState();
		const solving = new ScenarioSolving(state, store, realChannel());
		solving.select('a');
		solving.evaluateDetail();
		await vi.waitFor(() => expect(state.solving).toBe(false));
		expect(state.currentResult?.libertad[0].slack).toBeNaN();
	});
});
