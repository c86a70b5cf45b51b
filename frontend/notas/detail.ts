// What the scenario detail shows and how its fields are read, apart from any component.
import type { EscenarioResult, RenderType, StrategyId } from '$data';
import { readTypedNumber } from '$ui';
import type { DomainRange } from './rules-display';

export interface StrategyOption {
	id: StrategyId;
	label: string;
	description: string;
}

export const STRATEGIES: readonly StrategyOption[] = [
	{ id: 'punto_medio', label: 'Balance', description: 'Equilibrio entre esfuerzo y seguridad' },
	{ id: 'minimo_esfuerzo', label: 'Mínimo', description: 'Minimiza las notas requeridas' },
	{ id: 'maximo_seguridad', label: 'Seguro', description: 'Maximiza el margen de aprobación' },
	{ id: 'minimo_varianza', label: 'Uniforme', description: 'Notas lo más parecidas posible' }
];

export const RENDER_TYPE_TOGGLES: readonly { type: RenderType; label: string }[] = [
	{ type: 'assignment', label: 'Asignaciones' },
	{ type: 'constraint', label: 'Restricciones' },
	{ type: 'domain', label: 'Dominios' }
];

/** A toggle that is off is added; one that is on is removed unless it is the only one on. */
export function toggleRenderType(current: readonly RenderType[], type: RenderType): RenderType[] {
	if (!current.includes(type)) return [...current, type];
	return current.length === 1 ? [...current] : current.filter((t) => t !== type);
}

type Plan = EscenarioResult['plan'];

/**
 * A variable's value in a plan. Variable names are user text, so only the plan's own
 * entries count ("constructor" is a name like any other). A value that was not a number
 * when stored reads back as null.
 */
export function planValue(plan: Plan | undefined, name: string): number | null | undefined {
	if (!plan) return undefined;
	if (plan instanceof Map) return plan.get(name);
	return Object.hasOwn(plan, name) ? (plan as Record<string, number | null>)[name] : undefined;
}

/** Fixed decimals; a value stored as not-a-number (null after a restart) reads "NaN". */
export function fixed(value: number | null, digits: number): string {
	return value === null ? 'NaN' : value.toFixed(digits);
}

/** "33.8% de aprobar"; always a decimal point. */
export function approvalText(probability: number): string {
	return `${(probability * 100).toFixed(1)}% de aprobar`;
}

/** One decimal, "+" before a positive value; a negative value keeps its sign even when it rounds to zero. */
export function slackText(slack: number | null): string {
	return slack !== null && slack > 0 ? `+${slack.toFixed(1)}` : fixed(slack, 1);
}

export type PredictionCase = 'solving' | 'none' | 'garantizado' | 'factible' | 'no-factible';

export function predictionCase(
	isSolving: boolean,
	feasible: boolean | null,
	probability: number | null,
	guaranteedFrom: number
): PredictionCase {
	if (isSolving) return 'solving';
	if (feasible === null) return 'none';
	if (feasible && probability !== null && probability >= guaranteedFrom) return 'garantizado';
	return feasible ? 'factible' : 'no-factible';
}

/** The text a grade field starts from: empty for no grade, else the number's shortest text. */
export function gradeFieldText(entries: Record<string, number | null>, name: string): string {
	if (!Object.hasOwn(entries, name)) return '';
	const value = entries[name];
	return value === null || value === undefined ? '' : String(value);
}

/**
 * What leaving a grade field stores: null for an empty field, else the number the text begins
 * with ("3,5" is 3.5). Nothing for a text without one: the field is then marked, and the stored
 * grade stays until a number is typed.
 */
export function readGradeField(text: string): { value: number | null } | null {
	const read = readTypedNumber(text);
	if (read.kind === 'invalid') return null;
	return { value: read.kind === 'empty' ? null : read.value };
}

// Solver noise this small does not make a grade the student must reach read one step higher.
const NEEDED_TOLERANCE = 1e-9;

/**
 * A grade the student must reach, at the given decimals: rounded up, since a value rounded
 * down would not be enough, but never above the most the variable can be.
 */
export function neededGradeText(value: number | null, max: number | undefined, digits: number): string {
	if (value === null) return fixed(value, digits);
	const scale = 10 ** digits;
	const shown = Math.ceil((value - NEEDED_TOLERANCE) * scale) / scale;
	return (max !== undefined && shown > max ? max : shown).toFixed(digits);
}

/** The plan's value with one decimal, else the domain as "0–100", else none. */
export function gradePlaceholder(
	name: string,
	plan: Plan | undefined,
	domains: ReadonlyMap<string, DomainRange>
): string | undefined {
	const value = planValue(plan, name);
	const domain = domains.get(name);
	if (value !== undefined) return neededGradeText(value, domain?.max, 1);
	return domain ? `${domain.min}–${domain.max}` : undefined;
}

/** The assignment targets that have a value in the plan, in script order, with two decimals. */
export function computedResults(plan: Plan | undefined, targets: readonly string[]): { name: string; value: string }[] {
	const shown: { name: string; value: string }[] = [];
	for (const name of targets) {
		const value = planValue(plan, name);
		if (value !== undefined) shown.push({ name, value: fixed(value, 2) });
	}
	return shown;
}

/** Free variables as the grade panel lists them: ascending by character code. */
export function sortedByCodeUnits(names: readonly string[]): string[] {
	return [...names].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}
