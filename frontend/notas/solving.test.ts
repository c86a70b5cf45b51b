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
	keptResult,
	legendText,
	overviewCounts,
	plainDecimal,
	ScenarioSolving,
	SolvedAnswers,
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
		setResults: (entries) => {
			for (const { id, lastResult, lastHash } of entries) {
				calls.push(['setResult', id, { lastResult, lastHash }]);
				change(id, { lastResult, lastHash });
			}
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
			['setResult', 'a', { lastResult: kept, lastHash: scenarioHash(`${RULES}\nC1 = 5`, 'punto_medio') }]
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
		expect(store.calls.filter(([name]) => name === 'setResult')).toHaveLength(1);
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

	test('changing the strategy and back: the answer for the first strategy holds again, the latest result is stored', async () => {
		const { store, state, solving, posted, succeed } = detailOf(escenario('a'));
		solving.evaluateDetail();
		await succeed(0, answer(true, 0.338));
		solving.changeStrategy('minimo_esfuerzo');
		expect(state.currentResult).toBeNull();
		solving.evaluateDetail();
		await succeed(1, answer(true, 0.2));
		expect(store.get('a')).toMatchObject({ lastHash: scenarioHash(RULES, 'minimo_esfuerzo'), lastResult: { probability: 0.2 } });
		solving.changeStrategy('punto_medio');
		solving.evaluateDetail();
		expect(posted.map((p) => p.strategy)).toEqual(['punto_medio', 'minimo_esfuerzo']);
		expect([state.currentResult?.probability, state.solving]).toEqual([0.338, false]);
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
			escenario('stale', { variableEntries: { C2: 3 }, lastResult: cachedResult, lastHash: 'other' })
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
			['setResult', 'fresh'],
			// Removed meanwhile: the collection ignores the result.
			['setResult', 'stale']
		]);
		expect(store.get('fresh')?.lastHash).toBe(scenarioHash(`${RULES}\nC1 = 1`, 'punto_medio'));
		expect(state.currentResult).toBe(cachedResult);
	});

	test('answers that arrive before the page takes them in are drawn and stored together', async () => {
		const store = storeOf(
			escenario('a'),
			escenario('b', { variableEntries: { C1: 2 } }),
			escenario('c', { variableEntries: { C2: 1 } })
		);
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
		expect(store.calls.map(([name, id]) => [name, id])).toEqual([['setResult', 'a']]);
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

describe('answers shared by text and strategy', () => {
	const kept = (probability: number): EscenarioResult => keptResult(answer(true, probability));

	test('scenarios sending the same text and strategy are solved once, in the order shown', async () => {
		const store = storeOf(
			escenario('a'),
			escenario('b', { variableEntries: { C1: 5 } }),
			escenario('c'),
			escenario('d', { lastStrategy: 'minimo_esfuerzo' }),
			escenario('e', { variableEntries: { C1: 5 } })
		);
		const manual = manualChannel();
		const state = createSolvingState();
		const solving = new ScenarioSolving(state, store, manual.channel, undefined, undefined, new SolvedAnswers());
		solving.runOverviewBatch();
		expect(manual.posted.map((p) => [p.escenarioId, p.fs, p.strategy])).toEqual([
			['a', RULES, 'punto_medio'],
			['b', `${RULES}\nC1 = 5`, 'punto_medio'],
			['d', RULES, 'minimo_esfuerzo']
		]);
		await manual.succeed(0, answer(true, 0.25));
		await manual.fail(1, 'roto');
		await manual.succeed(2, answer(false, 0));
		expect(Object.fromEntries(state.results)).toEqual({
			a: { feasible: true, probability: 0.25 },
			c: { feasible: true, probability: 0.25 },
			b: null,
			e: null,
			d: { feasible: false, probability: 0 }
		});
		expect(store.calls.map(([name, id]) => [name, id])).toEqual([
			['setResult', 'a'],
			['setResult', 'c'],
			['setResult', 'd']
		]);
		expect(store.get('c')).toMatchObject({ lastResult: kept(0.25), lastHash: scenarioHash(RULES, 'punto_medio') });
	});

	test('a later visit fills in what an earlier one solved without asking, and asks again what failed', async () => {
		const answers = new SolvedAnswers();
		const records = [escenario('a'), escenario('b', { variableEntries: { C1: 5 } })];
		const first = manualChannel();
		new ScenarioSolving(createSolvingState(), storeOf(...records), first.channel, undefined, undefined, answers).runOverviewBatch();
		await first.succeed(0, answer(true, 0.25));
		await first.fail(1, 'roto');

		// The same records as stored before any answer (a store file written before them).
		const store = storeOf(...records, escenario('c'));
		const later = manualChannel();
		const state = createSolvingState();
		new ScenarioSolving(state, store, later.channel, undefined, undefined, answers).runOverviewBatch();
		expect(later.posted.map((p) => p.escenarioId)).toEqual(['b']);
		expect(Object.fromEntries(state.results)).toEqual({
			a: { feasible: true, probability: 0.25 },
			c: { feasible: true, probability: 0.25 }
		});
		expect(store.calls.map(([name, id]) => [name, id])).toEqual([
			['setResult', 'a'],
			['setResult', 'c']
		]);
	});

	test("the detail shows another scenario's answer for the same text at once and keeps it", async () => {
		const answers = new SolvedAnswers();
		const store = storeOf(escenario('a', { variableEntries: { C1: 6 } }), escenario('b'));
		const manual = manualChannel();
		const state = createSolvingState();
		const solving = new ScenarioSolving(state, store, manual.channel, () => {}, undefined, answers);
		solving.select('a');
		solving.evaluateDetail();
		await manual.succeed(0, answer(true, 0.75));
		// The other scenario now gets the same grade.
		store.map.set('b', { ...store.get('b')!, variableEntries: { C1: 6 } });
		solving.back();
		solving.select('b');
		solving.evaluateDetail();
		expect(manual.posted).toHaveLength(1);
		expect([state.currentResult, state.solving]).toEqual([kept(0.75), false]);
		expect(store.get('b')).toMatchObject({ lastResult: kept(0.75), lastHash: scenarioHash(`${RULES}\nC1 = 6`, 'punto_medio') });
	});

	test('at most the kept number of answers: past it they start afresh', () => {
		const answers = new SolvedAnswers(2);
		answers.put('x', 'punto_medio', kept(0.1));
		answers.put('y', 'punto_medio', kept(0.2));
		expect(answers.get('x', 'punto_medio')).toEqual(kept(0.1));
		expect(answers.get('x', 'minimo_esfuerzo')).toBeUndefined();
		answers.put('z', 'punto_medio', kept(0.3));
		expect([answers.get('x', 'punto_medio'), answers.get('z', 'punto_medio')]).toEqual([undefined, kept(0.3)]);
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

	test('the same text and strategy get the same answer each time, which sharing answers relies on', async () => {
		const channel = realChannel();
		const text = `${RULES}\nC1 = 5`;
		const [first, second] = await Promise.all([channel.solve(text, 'punto_medio'), channel.solve(text, 'punto_medio')]);
		if (first.hasError || second.hasError) throw new Error('the solver failed');
		expect(keptResult(second.result)).toEqual(keptResult(first.result));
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
