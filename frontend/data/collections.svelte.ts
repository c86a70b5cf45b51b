import { SvelteMap } from 'svelte/reactivity';
import type { ChangeBus, EntityFeature } from './change-bus';
import { newId } from './ids';
import type {
	Escenario,
	EscenarioResult,
	Pair,
	Ramo,
	RenderType,
	ScheduleEvent,
	StoredEscenario,
	Todo
} from './records';

/** Collection of records kept in their stored form (courses, events, to-dos). */
abstract class PlainCollection<T extends object> {
	protected readonly records = new SvelteMap<string, T>();

	constructor(
		protected readonly bus: ChangeBus,
		protected readonly feature: EntityFeature
	) {}

	get(id: string): T | undefined {
		return this.records.get(id);
	}

	list(): Pair<T>[] {
		return [...this.records];
	}

	/** The observable map itself, for reading. */
	get map(): ReadonlyMap<string, T> {
		return this.records;
	}

	empty(): boolean {
		return this.records.size === 0;
	}

	fromSerial(pairs: Pair<T>[] | null | undefined): void {
		this.records.clear();
		for (const [id, record] of pairs ?? []) this.records.set(id, record);
	}

	toSerial(): Pair<T>[] {
		return this.list();
	}

	toOne(id: string): T | null {
		const record = this.records.get(id);
		return record ? { ...record } : null;
	}

	fromOne(id: string, record: T): void {
		this.records.set(id, record);
	}

	removeSilent(id: string): void {
		this.records.delete(id);
	}

	/** Replaces an existing record; a record that is gone stays gone. */
	update(id: string, record: T): void {
		if (!this.records.has(id)) return;
		this.records.set(id, record);
		this.bus.emit(this.feature, 'updated', id);
	}

	remove(id: string): void {
		this.records.delete(id);
		this.bus.emit(this.feature, 'deleted', id);
	}

	protected insert(id: string, record: T): string {
		this.records.set(id, record);
		this.bus.emit(this.feature, 'created', id);
		return id;
	}

	protected removeWhere(match: (record: T) => boolean): void {
		const ids = [...this.records].filter(([, r]) => match(r)).map(([id]) => id);
		for (const id of ids) this.remove(id);
	}
}

export class RamosManager extends PlainCollection<Ramo> {
	constructor(
		bus: ChangeBus,
		private readonly cascade: (ramoId: string) => void
	) {
		super(bus, 'ramos');
	}

	add(record: Ramo): string {
		return this.insert(newId(), record);
	}

	override remove(id: string): void {
		super.remove(id);
		this.cascade(id);
	}

	override removeSilent(id: string): void {
		super.removeSilent(id);
		this.cascade(id);
	}
}

function parseDay(text: string): [number, number, number] {
	const [y, m, d] = text.split('-').map(Number);
	return [y, m, d];
}

// Local-time dates are slow to make, and the timetable, the calendar and the dashboard ask
// about the same few days, and the same few recurrence ranges, for every one of many events.
const FACTS_KEPT = 4096;
const dayFacts = new Map<string, { weekday: number; noon: number }>();
const rangeBounds = new Map<string, { start: number; end: number }>();

function remembered<V>(facts: Map<string, V>, key: string, make: () => V): V {
	let value = facts.get(key);
	if (value === undefined) {
		if (facts.size >= FACTS_KEPT) facts.clear();
		value = make();
		facts.set(key, value);
	}
	return value;
}

/** A day's weekday (1 Monday .. 7 Sunday) and its local noon. */
function factsOf(date: string): { weekday: number; noon: number } {
	return remembered(dayFacts, date, () => {
		const [y, m, d] = parseDay(date);
		return { weekday: new Date(y, m - 1, d).getDay() || 7, noon: new Date(y, m - 1, d, 12).getTime() };
	});
}

/** The first and last moment of a recurrence from its first and last day. */
function boundsOf(first: string, last: string): { start: number; end: number } {
	// The length first, so that no two pairs of texts give one key.
	return remembered(rangeBounds, `${first.length}:${first}${last}`, () => {
		const [sy, sm, sd] = parseDay(first);
		const [ey, em, ed] = parseDay(last);
		return { start: new Date(sy, sm - 1, sd, 0, 0, 0, 0).getTime(), end: new Date(ey, em - 1, ed, 23, 59, 59, 999).getTime() };
	});
}

export class ScheduleManager extends PlainCollection<ScheduleEvent> {
	constructor(bus: ChangeBus) {
		super(bus, 'schedule');
	}

	add(record: Omit<ScheduleEvent, 'id'> & { id?: string }): string {
		const id = record.id || newId();
		return this.insert(id, { ...record, id });
	}

	/**
	 * Adds many events as one change, each as `add` would: one "created" per event, emitted as
	 * one batch, so the list is written once with all of them or not at all. Returns the ids.
	 */
	addMany(records: readonly (Omit<ScheduleEvent, 'id'> & { id?: string })[]): string[] {
		const ids = records.map((record) => {
			const id = record.id || newId();
			this.records.set(id, { ...record, id });
			return id;
		});
		if (ids.length > 0) this.bus.emitBatch(this.feature, 'created', ids);
		return ids;
	}

	removeByRamo(ramoId: string): void {
		this.removeWhere((e) => e.ramoId === ramoId);
	}

	isActiveOnDate(event: ScheduleEvent, date: string): boolean {
		if (event.date === date) return true;
		if (!event.daysOfWeek?.length) return false;
		const day = factsOf(date);
		if (!event.daysOfWeek.includes(day.weekday)) return false;
		const range = boundsOf(event.recurrenceStart || '1970-01-01', event.recurrenceEnd || '2099-12-31');
		return range.start <= day.noon && day.noon <= range.end;
	}

	getByDate(date: string): ScheduleEvent[] {
		return [...this.records.values()].filter((e) => this.isActiveOnDate(e, date));
	}

	getByRamo(ramoId: string): ScheduleEvent[] {
		return [...this.records.values()].filter((e) => e.ramoId === ramoId);
	}

	getRecurring(date?: string): ScheduleEvent[] {
		return [...this.records.values()].filter(
			(e) => !!e.daysOfWeek?.length && (date === undefined || this.isActiveOnDate(e, date))
		);
	}

	getOneOff(): ScheduleEvent[] {
		return [...this.records.values()].filter((e) => !!e.date);
	}
}

export class TodosManager extends PlainCollection<Todo> {
	constructor(bus: ChangeBus) {
		super(bus, 'todos');
	}

	add(record: Omit<Todo, 'createdAt'> & { createdAt?: string }): string {
		// A stamp, so the real clock, not the simulated one.
		return this.insert(newId(), { ...record, createdAt: record.createdAt ?? new Date().toISOString() });
	}

	removeByRamo(ramoId: string): void {
		this.removeWhere((t) => t.ramoId === ramoId);
	}

	getByRamo(ramoId: string): Todo[] {
		return [...this.records.values()].filter((t) => t.ramoId === ramoId);
	}

	getByCompleted(completed: boolean): Todo[] {
		return [...this.records.values()].filter((t) => t.completed === completed);
	}
}

export function escenarioToStored(e: Escenario): StoredEscenario {
	const { id: _id, lastResult, ...rest } = e;
	if (!lastResult) return { ...rest, lastResult };
	const plan = lastResult.plan instanceof Map ? [...lastResult.plan] : Object.entries(lastResult.plan);
	return { ...rest, lastResult: { ...lastResult, plan } };
}

export function escenarioFromStored(id: string, s: StoredEscenario): Escenario {
	const lastResult: EscenarioResult | null = s.lastResult
		? { ...s.lastResult, plan: new Map(s.lastResult.plan) }
		: s.lastResult;
	return {
		...s,
		id,
		lastResult,
		lastStrategy: s.lastStrategy ?? 'punto_medio',
		lastHash: s.lastHash ?? ''
	};
}

export class EscenariosManager {
	private readonly records = new SvelteMap<string, Escenario>();

	constructor(private readonly bus: ChangeBus) {}

	get(id: string): Escenario | undefined {
		return this.records.get(id);
	}

	all(): Escenario[] {
		return [...this.records.values()];
	}

	byRamo(ramoId: string): Escenario[] {
		return this.all().filter((e) => e.ramoId === ramoId);
	}

	empty(): boolean {
		return this.records.size === 0;
	}

	fromSerial(pairs: Pair<StoredEscenario>[] | null | undefined): void {
		this.records.clear();
		for (const [id, stored] of pairs ?? []) this.records.set(id, escenarioFromStored(id, stored));
	}

	toSerial(): Pair<StoredEscenario>[] {
		return [...this.records].map(([id, e]) => [id, escenarioToStored(e)]);
	}

	toOne(id: string): StoredEscenario | null {
		const e = this.records.get(id);
		return e ? escenarioToStored(e) : null;
	}

	fromOne(id: string, stored: StoredEscenario): void {
		this.records.set(id, escenarioFromStored(id, stored));
	}

	removeSilent(id: string): void {
		this.records.delete(id);
	}

	create(ramoId: string | undefined, name: string, scriptRaw = ''): string {
		const id = newId();
		this.records.set(id, {
			id,
			ramoId,
			name,
			scriptRaw,
			variableEntries: {},
			renderTypes: ['constraint'],
			lastResult: null,
			lastStrategy: 'punto_medio',
			lastHash: ''
		});
		this.bus.emit('escenarios', 'created', id);
		return id;
	}

	update(id: string, changes: Partial<Omit<Escenario, 'id'>>): void {
		this.change(id, (e) => ({ ...e, ...changes }));
	}

	setScript(id: string, text: string): void {
		this.change(id, (e) => {
			const variableEntries = Object.fromEntries(
				Object.entries(e.variableEntries).map(([k, v]) => [k, v === undefined ? null : v])
			);
			const cleared = text.trim() === '' ? { lastResult: null, lastHash: '' } : {};
			return { ...e, scriptRaw: text, variableEntries, ...cleared };
		});
	}

	setVariableEntry(id: string, name: string, value: number | null): void {
		this.change(id, (e) => ({ ...e, variableEntries: { ...e.variableEntries, [name]: value } }));
	}

	setRenderTypes(id: string, renderTypes: RenderType[]): void {
		this.change(id, (e) => ({ ...e, renderTypes }));
	}

	setLastResult(id: string, lastResult: EscenarioResult | null): void {
		this.change(id, (e) => ({ ...e, lastResult }));
	}

	setLastHash(id: string, lastHash: string): void {
		this.change(id, (e) => ({ ...e, lastHash }));
	}

	/** Keeps solver results, each with the hash of what was solved: one change per record. */
	setResults(entries: readonly { id: string; lastResult: EscenarioResult; lastHash: string }[]): void {
		for (const { id, lastResult, lastHash } of entries) this.change(id, (e) => ({ ...e, lastResult, lastHash }));
	}

	remove(id: string): void {
		this.records.delete(id);
		this.bus.emit('escenarios', 'deleted', id);
	}

	removeByRamo(ramoId: string): void {
		for (const e of this.byRamo(ramoId)) this.remove(e.id);
	}

	private change(id: string, next: (e: Escenario) => Escenario): void {
		const current = this.records.get(id);
		if (!current) return;
		this.records.set(id, next(current));
		this.bus.emit('escenarios', 'updated', id);
	}
}
