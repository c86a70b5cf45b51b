// The forms of single records from outside the page (the store file, migration, other
// devices). Each check answers the record as the program can show it, or null when a
// field it cannot do without has the wrong type. An optional field of the wrong type is
// dropped and a colour that is not a plain hex colour becomes the neutral grey: the
// answer is then a new object, so `checked !== value` tells that something was mended.
import type { EntityFeature } from './change-bus';
import type { Pair, Ramo, RenderType, ScheduleEvent, Semester, StoredEscenario, StrategyId, Todo } from './records';

/** What a course colour that cannot be used shows as. */
export const NEUTRAL_COLOR = '#64748b';

const HEX_COLOR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;

/** Whether a value is a colour of the palette's form, "#rgb" or "#rrggbb". */
export function isHexColor(value: unknown): value is string {
	return typeof value === 'string' && HEX_COLOR.test(value);
}

/** The colour to draw a course in: its own when it has the palette's form, else the neutral grey. */
export function safeColor(value: unknown): string {
	return isHexColor(value) ? value : NEUTRAL_COLOR;
}

type Fields = Record<string, unknown>;

function isObject(value: unknown): value is Fields {
	return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

type FieldTests = readonly (readonly [string, (value: unknown) => boolean])[];

/**
 * A copy without the optional fields that fail their test; the record itself when all pass.
 * Every stored record passes through here at start-up, so the usual case allocates nothing.
 */
function withoutBadFields(record: Fields, tests: FieldTests): Fields {
	let copy: Fields | null = null;
	for (const [field, test] of tests) {
		const value = record[field];
		if (value === undefined || test(value)) continue;
		copy ??= { ...record };
		delete copy[field];
	}
	return copy ?? record;
}

export function checkSemester(value: unknown): Semester | null {
	return isObject(value) && isText(value.name) ? (value as unknown as Semester) : null;
}

export function checkRamo(value: unknown): Ramo | null {
	if (!isObject(value) || !isText(value.name)) return null;
	if (isHexColor(value.color)) return value as unknown as Ramo;
	return { ...(value as unknown as Ramo), color: NEUTRAL_COLOR };
}

const OPTIONAL_EVENT_TEXTS = ['title', 'description', 'ramoId', 'date', 'recurrenceStart', 'recurrenceEnd', 'startTime', 'endTime'];
const EVENT_FIELD_TESTS: FieldTests = [
	...OPTIONAL_EVENT_TEXTS.map((field) => [field, isText] as const),
	['daysOfWeek', Array.isArray]
];
// 1 = Monday … 7 = Sunday; views key an entry's day cards by id and weekday.
const isWeekday = (day: unknown) => Number.isInteger(day) && (day as number) >= 1 && (day as number) <= 7;

/** The entry under its key in the list; its `id` is that key. */
export function checkScheduleEvent(id: string, value: unknown): ScheduleEvent | null {
	if (!isObject(value) || !isText(value.category)) return null;
	let record = withoutBadFields(value, EVENT_FIELD_TESTS);
	const days = record.daysOfWeek as unknown[] | undefined;
	if (days && !days.every(isWeekday)) {
		const weekdays = days.filter(isWeekday);
		// Of none of the seven days, a weekly entry would be shown on none.
		if (weekdays.length === 0) return null;
		record = { ...record, daysOfWeek: weekdays };
	}
	if (record.id === id) return record as unknown as ScheduleEvent;
	return { ...(record as unknown as ScheduleEvent), id };
}

const RENDER_TYPES: readonly RenderType[] = ['assignment', 'constraint', 'domain'];
const STRATEGIES: readonly StrategyId[] = ['punto_medio', 'minimo_esfuerzo', 'maximo_seguridad', 'minimo_varianza'];

const isGradeMap = (value: unknown) => isObject(value) && Object.values(value).every((v) => v === null || isNumber(v));
const isRenderTypes = (value: unknown) => Array.isArray(value) && value.every((t) => RENDER_TYPES.includes(t));
const isSlackEntry = (value: unknown) =>
	isObject(value) &&
	isText(value.raw) &&
	(value.label === undefined || isText(value.label)) &&
	// JSON keeps an infinite slack as null.
	(value.slack === null || typeof value.slack === 'number') &&
	(value.penalty === null || typeof value.penalty === 'number');

/** A stored result; a result of another form is only a cache, so it reads as none. */
function isStoredResult(value: unknown): boolean {
	if (value === null) return true;
	return (
		isObject(value) &&
		typeof value.feasible === 'boolean' &&
		Array.isArray(value.plan) &&
		value.plan.every((pair) => Array.isArray(pair) && pair.length === 2 && isText(pair[0]) && (pair[1] === null || typeof pair[1] === 'number')) &&
		(value.probability === null || typeof value.probability === 'number') &&
		Array.isArray(value.constraint_violations) &&
		value.constraint_violations.every(isText) &&
		Array.isArray(value.libertad) &&
		value.libertad.every(isSlackEntry)
	);
}

const ESCENARIO_FIELD_TESTS: FieldTests = [
	['ramoId', isText],
	['lastStrategy', (v) => STRATEGIES.includes(v as StrategyId)],
	['lastHash', isText]
];

export function checkStoredEscenario(value: unknown): StoredEscenario | null {
	if (!isObject(value) || !isText(value.name) || !isText(value.scriptRaw)) return null;
	let record = withoutBadFields(value, ESCENARIO_FIELD_TESTS);
	// The fields every scenario has get the values of a new scenario.
	const defaults: Fields = {};
	if (!isGradeMap(record.variableEntries)) defaults.variableEntries = {};
	if (!isRenderTypes(record.renderTypes)) defaults.renderTypes = ['constraint'];
	if (!isStoredResult(record.lastResult ?? null)) defaults.lastResult = null;
	if (Object.keys(defaults).length > 0) record = { ...record, ...defaults };
	return record as unknown as StoredEscenario;
}

const TODO_FIELD_TESTS: FieldTests = [
	['body', isText],
	['ramoId', isText],
	['completed', (v) => typeof v === 'boolean']
];

export function checkTodo(value: unknown): Todo | null {
	if (!isObject(value) || !isText(value.text)) return null;
	// `createdAt` is kept as it came: nothing reads it.
	return withoutBadFields(value, TODO_FIELD_TESTS) as unknown as Todo;
}

/** One check per feature, each taking the record's id and its stored form. */
export const RECORD_CHECKS: {
	ramos: (id: string, value: unknown) => Ramo | null;
	schedule: (id: string, value: unknown) => ScheduleEvent | null;
	escenarios: (id: string, value: unknown) => StoredEscenario | null;
	todos: (id: string, value: unknown) => Todo | null;
} = {
	ramos: (_id, value) => checkRamo(value),
	schedule: checkScheduleEvent,
	escenarios: (_id, value) => checkStoredEscenario(value),
	todos: (_id, value) => checkTodo(value)
};

/** A stored list of one feature as the program reads it, and the records left out or mended. */
export interface CheckedList {
	pairs: Pair<unknown>[];
	leftOut: number;
	/** The ids of the records left out, where the entry had one. */
	leftOutIds: string[];
	mended: number;
}

export function checkList(feature: EntityFeature, list: readonly unknown[]): CheckedList {
	const check = RECORD_CHECKS[feature];
	const checked: CheckedList = { pairs: [], leftOut: 0, leftOutIds: [], mended: 0 };
	for (const pair of list) {
		const [id, stored] = Array.isArray(pair) && pair.length === 2 && isText(pair[0]) ? pair : [null, null];
		const record = id === null ? null : check(id, stored);
		if (id === null || record === null) {
			checked.leftOut += 1;
			if (id !== null) checked.leftOutIds.push(id);
			continue;
		}
		if (record !== stored) checked.mended += 1;
		checked.pairs.push([id, record]);
	}
	return checked;
}
