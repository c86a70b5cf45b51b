// Solving grade scenarios for the scenarios page: what is sent to the solver, when a stored
// result still holds, which answers count and where they are stored. Framework-free: the
// page hands in a reactive state object and the scenario collection.
import { scenarioHash } from '$data';
import type { Escenario, EscenarioResult, StrategyId } from '$data';
import type { JsSolverResult, SolveReply } from '$solver/client';
import { parseRulesForDisplay } from './rules-display';
import { GUARANTEED_PROBABILITY, wholePercentText } from './scenario-status';

export const DEFAULT_STRATEGY: StrategyId = 'punto_medio';

/** What the overview knows of one scenario's solve; null when it failed. */
export interface OverviewEntry {
	feasible: boolean;
	probability: number;
}

export type OverviewResults = Map<string, OverviewEntry | null>;

/** Page state that views read; the page makes it reactive. */
export interface SolvingState {
	selectedId: string;
	strategy: StrategyId;
	currentResult: EscenarioResult | null;
	solving: boolean;
	lastError: string | null;
	results: OverviewResults;
}

/** The scenario id an address fragment names: decoded when it decodes, else as written. */
export function fragmentScenarioId(hash: string): string {
	const raw = hash.replace(/^#/, '');
	try {
		return decodeURIComponent(raw);
	} catch {
		return raw;
	}
}

export function createSolvingState(): SolvingState {
	return {
		selectedId: '',
		strategy: DEFAULT_STRATEGY,
		currentResult: null,
		solving: false,
		lastError: null,
		results: new Map()
	};
}

/** One scenario's result with the hash of what was solved. */
export interface SolvedEntry {
	id: string;
	lastResult: EscenarioResult;
	lastHash: string;
}

/** The scenario collection as this module uses it. */
export interface ScenarioStore {
	get(id: string): Escenario | undefined;
	all(): Escenario[];
	update(id: string, changes: Partial<Omit<Escenario, 'id'>>): void;
	setResults(entries: readonly SolvedEntry[]): void;
}

/** The solver worker's client as this module uses it. */
export interface SolveChannel {
	solve(
		fs: string,
		strategy: string,
		escenarioId?: string,
		onPosted?: (requestId: number) => void
	): Promise<SolveReply>;
}

/**
 * A number as the rules language reads it: the shortest text that reads back as the same
 * number, spelled out in full where JS would use exponent form (the language has no
 * exponents, "1e-7" would read as 1).
 */
export function plainDecimal(value: number): string {
	const text = String(value);
	const match = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
	if (!match) return text;
	const [, sign, lead, fraction = '', exponentText] = match;
	const exponent = Number(exponentText);
	const digits = lead + fraction;
	if (exponent < 0) return `${sign}0.${'0'.repeat(-exponent - 1)}${digits}`;
	return sign + digits + '0'.repeat(exponent - fraction.length);
}

/** The rules followed by one line per entered grade, in the order the grades were first entered. */
export function solverText(escenario: Pick<Escenario, 'scriptRaw' | 'variableEntries'>): string {
	const lines = Object.entries(escenario.variableEntries)
		.filter((entry): entry is [string, number] => entry[1] !== null && entry[1] !== undefined)
		.map(([name, value]) => `${name} = ${plainDecimal(value)}`);
	return lines.length === 0 ? escenario.scriptRaw : `${escenario.scriptRaw}\n${lines.join('\n')}`;
}

// What each rules text read as, kept across visits: the overview asks it of every scenario each
// time answers arrive, and reading the rules is the costly part of that.
const solvableRules = new Map<string, boolean>();
const SOLVABLE_RULES_KEPT = 1000;

/** Rules that are blank or hold no readable statement are never sent. */
export function hasSolvableRules(scriptRaw: string): boolean {
	let solvable = solvableRules.get(scriptRaw);
	if (solvable === undefined) {
		solvable = scriptRaw.trim() !== '' && parseRulesForDisplay(scriptRaw).length > 0;
		if (solvableRules.size >= SOLVABLE_RULES_KEPT) solvableRules.clear();
		solvableRules.set(scriptRaw, solvable);
	}
	return solvable;
}

/** The five fields of an answer that a scenario keeps. */
export function keptResult(result: JsSolverResult): EscenarioResult {
	return {
		feasible: result.feasible,
		plan: result.plan,
		probability: result.probability,
		constraint_violations: result.constraint_violations ?? [],
		libertad: result.libertad ?? []
	};
}

const answerKey = (text: string, strategy: string) => `${strategy}\n${text}`;

/**
 * The solver's answers by the text and strategy sent, for every scenario and visit: the solver
 * answers the same text and strategy alike each time (its random draws start from fixed seeds),
 * so scenarios with the same rules and grades are solved once.
 */
export class SolvedAnswers {
	#answers = new Map<string, EscenarioResult>();

	constructor(private readonly kept = 500) {}

	get(text: string, strategy: string): EscenarioResult | undefined {
		return this.#answers.get(answerKey(text, strategy));
	}

	put(text: string, strategy: string, result: EscenarioResult): void {
		if (this.#answers.size >= this.kept) this.#answers.clear();
		this.#answers.set(answerKey(text, strategy), result);
	}
}

/** The answers the scenarios page keeps across its visits. */
export const pageAnswers = new SolvedAnswers();

function cachedResult(escenario: Escenario, strategy: string): EscenarioResult | null {
	const hash = scenarioHash(solverText(escenario), strategy);
	return escenario.lastResult && escenario.lastHash === hash ? escenario.lastResult : null;
}

interface DetailRequest {
	requestId: number;
	escenarioId: string;
	text: string;
	strategy: StrategyId;
}

interface OverviewAnswer {
	reply: SolveReply;
	/** Every scenario of the batch that sent this text with this strategy. */
	escenarioIds: string[];
	text: string;
	strategy: string;
}

const overviewEntry = (result: EscenarioResult): OverviewEntry => ({ feasible: result.feasible, probability: result.probability });

/** Runs `apply` later, once for all the answers that arrive meanwhile; at once unless the page says. */
export type ApplyLater = (apply: () => void) => void;

/**
 * One visit's solving: detail evaluations and overview batches share the client's request
 * numbering; the worker answers in the order posted.
 */
export class ScenarioSolving {
	#pending: DetailRequest | null = null;
	#latestRequestId = 0;
	#arrived: OverviewAnswer[] = [];

	constructor(
		readonly state: SolvingState,
		private readonly scenarios: ScenarioStore,
		private readonly client: SolveChannel | null,
		private readonly logError: (message: string) => void = (message) => console.error(message),
		private readonly applyLater: ApplyLater = (apply) => apply(),
		private readonly answers: SolvedAnswers = new SolvedAnswers()
	) {}

	/** Selects a scenario and shows its stored result at once; false when nothing changed. */
	select(id: string): boolean {
		const escenario = this.scenarios.get(id);
		if (!escenario || this.state.selectedId === id) return false;
		this.state.selectedId = id;
		this.state.currentResult = escenario.lastResult;
		this.state.lastError = null;
		this.state.strategy = escenario.lastStrategy ?? DEFAULT_STRATEGY;
		return true;
	}

	/** Leaves the detail and runs a fresh overview batch. */
	back(): void {
		this.state.selectedId = '';
		this.state.currentResult = null;
		this.state.lastError = null;
		this.runOverviewBatch();
	}

	changeStrategy(strategy: StrategyId): void {
		if (strategy === this.state.strategy) return;
		this.state.strategy = strategy;
		this.state.currentResult = null;
		if (this.state.selectedId) this.scenarios.update(this.state.selectedId, { lastStrategy: strategy });
	}

	/** Shows the stored result when it still holds for the selected scenario, else asks the solver. */
	evaluateDetail(): void {
		const { state } = this;
		const escenario = state.selectedId ? this.scenarios.get(state.selectedId) : undefined;
		if (!escenario || !this.client || !hasSolvableRules(escenario.scriptRaw)) {
			state.currentResult = null;
			state.solving = false;
			state.lastError = null;
			return;
		}
		const cached = cachedResult(escenario, state.strategy);
		if (cached) {
			state.currentResult = cached;
			state.solving = false;
			state.lastError = null;
			return;
		}
		const text = solverText(escenario);
		const strategy = state.strategy;
		const known = this.answers.get(text, strategy);
		if (known) {
			state.currentResult = known;
			state.solving = false;
			state.lastError = null;
			this.scenarios.setResults([{ id: escenario.id, lastResult: known, lastHash: scenarioHash(text, strategy) }]);
			return;
		}
		state.solving = true;
		state.lastError = null;
		let request: DetailRequest | null = null;
		const reply = this.client.solve(text, strategy, undefined, (requestId) => {
			this.#latestRequestId = requestId;
			request = { requestId, escenarioId: escenario.id, text, strategy };
			this.#pending = request;
		});
		void reply.then((answer) => {
			if (request) this.#acceptDetail(answer, request);
		});
	}

	#acceptDetail(reply: SolveReply, request: DetailRequest): void {
		const { state } = this;
		const selected = this.scenarios.get(state.selectedId);
		const stillWanted =
			this.#pending === request &&
			request.requestId === this.#latestRequestId &&
			request.escenarioId === state.selectedId &&
			selected !== undefined &&
			request.text === solverText(selected) &&
			request.strategy === state.strategy;
		if (!stillWanted) return;
		if (reply.hasError) {
			state.lastError = reply.error;
			this.logError(reply.error);
			state.currentResult = null;
		} else {
			const result = keptResult(reply.result);
			state.currentResult = result;
			this.answers.put(request.text, request.strategy, result);
			this.scenarios.setResults([
				{ id: request.escenarioId, lastResult: result, lastHash: scenarioHash(request.text, request.strategy) }
			]);
		}
		state.solving = false;
		this.#pending = null;
	}

	/**
	 * Fills the overview from stored results and asks the solver for every other solvable
	 * scenario, once for each text and strategy, in the order the cards are shown.
	 */
	runOverviewBatch(): void {
		const results: OverviewResults = new Map();
		const knownNow: SolvedEntry[] = [];
		const asked = new Map<string, Omit<OverviewAnswer, 'reply'>>();
		for (const escenario of this.scenarios.all()) {
			if (!hasSolvableRules(escenario.scriptRaw)) continue;
			const strategy = escenario.lastStrategy ?? DEFAULT_STRATEGY;
			const cached = cachedResult(escenario, strategy);
			if (cached) {
				results.set(escenario.id, overviewEntry(cached));
				continue;
			}
			const text = solverText(escenario);
			const known = this.answers.get(text, strategy);
			if (known) {
				results.set(escenario.id, overviewEntry(known));
				knownNow.push({ id: escenario.id, lastResult: known, lastHash: scenarioHash(text, strategy) });
				continue;
			}
			// Without a worker no answer will ever come: the card says so instead of waiting.
			if (!this.client) {
				results.set(escenario.id, null);
				continue;
			}
			const key = answerKey(text, strategy);
			const same = asked.get(key);
			if (same) same.escenarioIds.push(escenario.id);
			else asked.set(key, { escenarioIds: [escenario.id], text, strategy });
		}
		this.state.results = results;
		if (knownNow.length > 0) this.scenarios.setResults(knownNow);
		for (const question of asked.values()) {
			const reply = this.client!.solve(question.text, question.strategy, question.escenarioIds[0], (requestId) => {
				this.#latestRequestId = requestId;
			});
			void reply.then((answer) => this.#acceptOverview({ reply: answer, ...question }));
		}
	}

	// Answers come one by one, a few milliseconds apart: the cards and the counts are drawn
	// again once for all that arrived meanwhile, not once each.
	#acceptOverview(answer: OverviewAnswer): void {
		this.#arrived.push(answer);
		if (this.#arrived.length === 1) this.applyLater(() => this.#applyOverview());
	}

	#applyOverview(): void {
		const arrived = this.#arrived;
		this.#arrived = [];
		const results: OverviewResults = new Map(this.state.results);
		const solved: SolvedEntry[] = [];
		for (const { reply, escenarioIds, text, strategy } of arrived) {
			if (reply.hasError) {
				for (const id of escenarioIds) results.set(id, null);
				continue;
			}
			const result = keptResult(reply.result);
			this.answers.put(text, strategy, result);
			const lastHash = scenarioHash(text, strategy);
			for (const id of escenarioIds) {
				results.set(id, overviewEntry(result));
				solved.push({ id, lastResult: result, lastHash });
			}
		}
		this.state.results = results;
		if (solved.length > 0) this.scenarios.setResults(solved);
	}
}

export interface OverviewCounts {
	garantizados: number;
	factibles: number;
	noFactibles: number;
	sinDatos: number;
	resolviendo: number;
}

export function overviewCounts(scenarios: readonly Escenario[], results: OverviewResults): OverviewCounts {
	const counts: OverviewCounts = { garantizados: 0, factibles: 0, noFactibles: 0, sinDatos: 0, resolviendo: 0 };
	for (const escenario of scenarios) {
		if (!hasSolvableRules(escenario.scriptRaw)) continue;
		const entry = results.get(escenario.id);
		if (entry === undefined) counts.resolviendo++;
		else if (entry === null || !entry.feasible) counts.noFactibles++;
		else if (entry.probability >= GUARANTEED_PROBABILITY) counts.garantizados++;
		else counts.factibles++;
	}
	counts.sinDatos =
		scenarios.length - counts.garantizados - counts.factibles - counts.noFactibles - counts.resolviendo;
	return counts;
}

export type LegendKey = keyof OverviewCounts;

/** Bar and legend order. */
export const LEGEND_ORDER: readonly LegendKey[] = ['garantizados', 'factibles', 'noFactibles', 'sinDatos', 'resolviendo'];

const LEGEND_WORDS: Record<LegendKey, { word: string; plural: boolean }> = {
	garantizados: { word: 'garantizado', plural: true },
	factibles: { word: 'factible', plural: true },
	noFactibles: { word: 'no factible', plural: true },
	sinDatos: { word: 'sin datos', plural: false },
	resolviendo: { word: 'resolviendo', plural: false }
};

/** "1 garantizado", "2 garantizados", "3 sin datos". */
export function legendText(key: LegendKey, count: number): string {
	const { word, plural } = LEGEND_WORDS[key];
	return `${count} ${word}${plural && count !== 1 ? 's' : ''}`;
}

export type CardState =
	| { kind: 'sin-reglas' }
	| { kind: 'resolviendo' }
	| { kind: 'error' }
	| { kind: 'result'; feasible: boolean; probability: number; percent: string };

/** What a scenario's overview card shows. */
export function cardState(escenario: Escenario, results: OverviewResults): CardState {
	if (!hasSolvableRules(escenario.scriptRaw)) return { kind: 'sin-reglas' };
	const entry = results.get(escenario.id);
	if (entry === undefined) return { kind: 'resolviendo' };
	if (entry === null) return { kind: 'error' };
	return { kind: 'result', ...entry, percent: wholePercentText(entry.probability) };
}
