// The previous version's data in the web view's local storage: found once at load,
// then taken over into the store file or dropped, at the user's choice.
import { newId } from './ids';
import { safeColor } from './record-shape';
import type { Pair, Ramo, ScheduleEvent, Semester } from './records';
import { dataKey, STORE_KEY_CODES } from './store';
import { THEMES } from './themes';

export const LEGACY_SEMESTER_KEY = 'ZELBORA_SEMESTER_V1';
export const LEGACY_PREFERENCES_KEY = 'ZELBORA_PREFERENCES_V1';
export const LEGACY_ROOT_PREFIX = 'ZELBORA_ROOT_STORE_V1_';

export const LEGACY_DAY_NUMBERS: Readonly<Record<string, number>> = { L: 1, M: 2, X: 3, J: 4, V: 5, S: 6 };

export interface LegacySummary {
	semesters: number;
	ramos: number;
	horarios: number;
	events: number;
	notasRamos: number;
}

/** The parts of local storage these steps use. */
export type LegacyStorage = Pick<Storage, 'getItem' | 'removeItem' | 'key' | 'length'>;

/** The parts of the store file these steps use. */
export interface LegacyStore {
	get<T>(key: string): Promise<T | null>;
	save(key: string, value: unknown): Promise<void>;
}

type JsonObject = Record<string, unknown>;
const isObject = (value: unknown): value is JsonObject => typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);

function parse(storage: LegacyStorage, key: string): unknown {
	const raw = storage.getItem(key);
	if (raw === null || raw === '') return undefined;
	try {
		return JSON.parse(raw);
	} catch {
		return undefined;
	}
}

/** The semester list with its text names only; null when there is no previous-version data. */
function readSemesterList(storage: LegacyStorage): { names: string[]; active: unknown } | null {
	const list = parse(storage, LEGACY_SEMESTER_KEY);
	if (!isObject(list) || !Array.isArray(list.list) || list.list.length === 0) return null;
	const names = list.list.filter((name): name is string => typeof name === 'string');
	return names.length === 0 ? null : { names, active: list.active };
}

/** The well-formed [text id, object] entries of a part; anything else is skipped one by one. */
function entries(part: unknown): [string, JsonObject][] {
	if (!Array.isArray(part)) return [];
	return part.filter(
		(entry): entry is [string, JsonObject] => Array.isArray(entry) && typeof entry[0] === 'string' && isObject(entry[1])
	);
}

interface RootStore {
	ramos: [string, JsonObject][];
	horarios: [string, JsonObject][];
	events: [string, JsonObject][];
	notasRamos: number;
}

function readRootStore(storage: LegacyStorage, name: string): RootStore | null {
	const root = parse(storage, LEGACY_ROOT_PREFIX + name);
	if (!isObject(root)) return null;
	const notas = isObject(root.notas) && Array.isArray(root.notas.ramos) ? root.notas.ramos.length : 0;
	return { ramos: entries(root.ramos), horarios: entries(root.horarios), events: entries(root.events), notasRamos: notas };
}

export function legacySummary(storage: LegacyStorage): LegacySummary | null {
	const list = readSemesterList(storage);
	if (!list) return null;
	const summary: LegacySummary = { semesters: list.names.length, ramos: 0, horarios: 0, events: 0, notasRamos: 0 };
	for (const name of list.names) {
		const root = readRootStore(storage, name);
		if (!root) continue;
		summary.ramos += root.ramos.length;
		summary.horarios += root.horarios.length;
		summary.events += root.events.length;
		summary.notasRamos += root.notasRamos;
	}
	return summary;
}

function migratedSchedule(root: RootStore): ScheduleEvent[] {
	const courseNames = new Map(root.ramos.map(([id, course]) => [id, text(course.nombre)]));
	const weekly = root.horarios.map(([id, entry]): ScheduleEvent => {
		const type = text(entry.type);
		const ramoId = text(entry.ramoId);
		const event: ScheduleEvent = {
			id,
			category: type ?? 'other',
			title: (ramoId !== undefined ? courseNames.get(ramoId) : undefined) ?? type ?? '',
			daysOfWeek: [LEGACY_DAY_NUMBERS[text(entry.day) ?? ''] ?? 1],
			description: text(entry.location) ?? ''
		};
		if (ramoId !== undefined) event.ramoId = ramoId;
		const start = text(entry.start);
		const end = text(entry.end);
		if (start !== undefined) event.startTime = start;
		if (end !== undefined) event.endTime = end;
		return event;
	});
	// A one-off entry must not replace a weekly one that happens to share its id.
	const taken = new Set(weekly.map((e) => e.id));
	const oneOff = root.events.map(([id, entry]): ScheduleEvent => {
		const event: ScheduleEvent = { id: taken.has(id) ? newId() : id, category: 'event' };
		taken.add(event.id);
		const ramoId = text(entry.ramoId);
		const title = text(entry.title);
		const date = text(entry.dueDate);
		if (ramoId !== undefined) event.ramoId = ramoId;
		if (title !== undefined) event.title = title;
		if (date !== undefined) event.date = date;
		const description = [text(entry.location), text(entry.description)].filter((part) => part).join('\n');
		if (description) event.description = description;
		return event;
	});
	return [...weekly, ...oneOff];
}

/**
 * Writes the previous version's semesters, courses and timetable into the store file.
 * A registry already there is kept: the migrated semesters join it and the migrated
 * active one becomes active; preferences already there stay.
 */
export async function migrateLegacy(storage: LegacyStorage, store: LegacyStore): Promise<void> {
	const list = readSemesterList(storage);
	if (!list) return;
	const activeIndex = Number.isInteger(list.active) && (list.active as number) >= 0 && (list.active as number) < list.names.length ? (list.active as number) : 0;
	const ids = new Map<string, string>();
	for (const name of list.names) if (!ids.has(name)) ids.set(name, newId());

	const existing = (await store.get<Pair<Semester>[]>(STORE_KEY_CODES.semesters)) ?? [];
	const registry: Pair<Semester>[] = [...(Array.isArray(existing) ? existing : []), ...[...ids].map(([name, id]): Pair<Semester> => [id, { name }])];
	await store.save(STORE_KEY_CODES.semesters, registry);
	await store.save(STORE_KEY_CODES.active, ids.get(list.names[activeIndex]));

	if ((await store.get(STORE_KEY_CODES.preferences)) === null) {
		const preferences = parse(storage, LEGACY_PREFERENCES_KEY);
		const theme = isObject(preferences) && isObject(preferences.general) ? text(preferences.general.theme) : undefined;
		await store.save(STORE_KEY_CODES.preferences, {
			theme: theme !== undefined && THEMES.some((t) => t.id === theme) ? theme : 'dark',
			schedule: { showCalendarEvents: false, orientation: 'normal' },
			calendar: { showHorarios: false },
			layout: { sidebarCollapsed: false }
		});
	}

	for (const [name, id] of ids) {
		const root = readRootStore(storage, name);
		if (!root) continue;
		if (root.ramos.length > 0) {
			const courses = root.ramos.map(([courseId, course]): Pair<Ramo> => [courseId, { name: text(course.nombre) ?? '', color: safeColor(course.color) }]);
			await store.save(dataKey(id, 'ramos'), courses);
		}
		const schedule = migratedSchedule(root);
		if (schedule.length > 0) await store.save(dataKey(id, 'schedule'), schedule.map((event): Pair<ScheduleEvent> => [event.id, event]));
	}
}

/** Deletes every previous-version key; this version's device-wide keys stay. */
export function removeLegacyKeys(storage: LegacyStorage): void {
	const doomed: string[] = [];
	for (let i = 0; i < storage.length; i++) {
		const key = storage.key(i);
		if (key !== null && key.startsWith('ZELBORA_') && !key.startsWith('ZELBORA_V2_')) doomed.push(key);
	}
	for (const key of doomed) storage.removeItem(key);
}
