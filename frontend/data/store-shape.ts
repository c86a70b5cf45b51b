// The forms the data layer reads from the store file. A value of another form
// (a number where the semester list should be) costs only itself: it is left
// out or mended, and data that the semester list lost track of is given a
// semester again. The records inside the data lists are checked one by one
// (record-shape.ts).
import type { EntityFeature } from './change-bus';
import type { RecordKey } from './data-root.svelte';
import { checkList } from './record-shape';
import type { Pair, Semester } from './records';
import { ENTITY_FEATURES, STORE_KEY_CODES } from './store';

const SYNC_KEY_PREFIX = 'ZELBORA_V2_';
// The sync bookkeeping of one record: a prefix, then "<semester id>_<feature>_<record id>".
const LAST_KNOWN_PREFIXES = ['ZELBORA_V2_LKS_SEQ_', 'ZELBORA_V2_LKS_PAYLOAD_'];

/** The name of a semester given back to data that had none; a number follows when it is taken. */
export const RECOVERED_SEMESTER_NAME = 'Semestre recuperado';

function isRecord(value: unknown): value is Record<string, unknown> {
	return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The feature whose list a key holds ("<semester id>_RMS" and the like); null for other keys. */
export function dataKeyFeature(key: string): EntityFeature | null {
	// Keys of others (sync bookkeeping) are left to their readers.
	if (key.startsWith(SYNC_KEY_PREFIX)) return null;
	return ENTITY_FEATURES.find((feature) => key.endsWith(`_${STORE_KEY_CODES[feature]}`)) ?? null;
}

/** What the load changes in a store file so that the data layer reads all of it. */
export interface StoreMending {
	/** Values that replace the stored ones. */
	writes: [string, unknown][];
	/** Keys whose values are dropped. */
	removals: string[];
	/** The records dropped with their lists, whose sync bookkeeping must go. */
	leftOut: RecordKey[];
	/** How many records and values were left out or mended, semesters given back included. */
	faults: number;
	/** The names given to semesters that had none, in registry order. */
	recovered: string[];
}

/**
 * Reads the file's entries as the data layer can: what cannot be read is left out
 * or mended, and the lists of a semester without a name or missing from the
 * semester list stay under a semester named as recovered.
 */
export function mendStore(entries: readonly (readonly [string, unknown])[]): StoreMending {
	const mending: StoreMending = { writes: [], removals: [], leftOut: [], faults: 0, recovered: [] };
	const file = new Map(entries);
	// A missing value and null read alike, as nothing stored.
	const stored = (key: string) => file.get(key) ?? null;

	// An active id of another form selects nothing; the load then picks one.
	const act = stored(STORE_KEY_CODES.active);
	if (act !== null && typeof act !== 'string') {
		mending.faults += 1;
		mending.writes.push([STORE_KEY_CODES.active, '']);
	}
	const pre = stored(STORE_KEY_CODES.preferences);
	if (pre !== null && !isRecord(pre)) {
		mending.faults += 1;
		mending.removals.push(STORE_KEY_CODES.preferences);
	}

	// The registry as stored; a semester without a text name is kept by id, named below.
	const registry: [string, Semester | null][] = [];
	let registryMended = false;
	const sem = stored(STORE_KEY_CODES.semesters);
	if (sem !== null && !Array.isArray(sem)) {
		mending.faults += 1;
		registryMended = true;
	}
	for (const pair of Array.isArray(sem) ? sem : []) {
		const id = Array.isArray(pair) && pair.length === 2 && typeof pair[0] === 'string' ? pair[0] : null;
		const semester = id === null ? null : pair[1];
		const named = isRecord(semester) && typeof semester.name === 'string';
		if (id === null || !named) {
			mending.faults += 1;
			registryMended = true;
		}
		if (id !== null) registry.push([id, named ? (semester as unknown as Semester) : null]);
	}

	const inRegistry = new Set(registry.map(([id]) => id));
	for (const [key, value] of entries) {
		const feature = dataKeyFeature(key);
		if (feature === null || value === null) continue;
		const semesterId = key.slice(0, key.length - STORE_KEY_CODES[feature].length - 1);
		if (!Array.isArray(value)) {
			mending.faults += 1;
			mending.removals.push(key);
			mending.leftOut.push(...syncedRecords(entries, semesterId, feature));
			continue;
		}
		const checked = checkList(feature, value);
		if (checked.leftOut + checked.mended > 0) {
			mending.faults += checked.leftOut + checked.mended;
			mending.writes.push([key, checked.pairs]);
			for (const entityId of checked.leftOutIds) mending.leftOut.push({ semesterId, feature, entityId });
		}
		// The empty id's keys are those of no semester; they never come into the registry.
		if (!inRegistry.has(semesterId) && semesterId !== '' && checked.pairs.length > 0) {
			mending.faults += 1;
			registryMended = true;
			inRegistry.add(semesterId);
			registry.push([semesterId, null]);
		}
	}

	if (registryMended) {
		const taken = new Set(registry.flatMap(([, semester]) => (semester ? [semester.name] : [])));
		const freeName = () => {
			let name = RECOVERED_SEMESTER_NAME;
			for (let n = 2; taken.has(name); n++) name = `${RECOVERED_SEMESTER_NAME} ${n}`;
			taken.add(name);
			return name;
		};
		const pairs: Pair<Semester>[] = registry.map(([id, semester]) => {
			if (semester) return [id, semester];
			const name = freeName();
			mending.recovered.push(name);
			return [id, { name }];
		});
		mending.writes.push([STORE_KEY_CODES.semesters, pairs]);
	}
	return mending;
}

/** The records of one semester's list that the sync bookkeeping knows, found by their keys. */
function syncedRecords(entries: readonly (readonly [string, unknown])[], semesterId: string, feature: EntityFeature): RecordKey[] {
	const ids = new Set<string>();
	for (const [key] of entries) {
		for (const prefix of LAST_KNOWN_PREFIXES) {
			const start = `${prefix}${semesterId}_${feature}_`;
			if (key.startsWith(start)) ids.add(key.slice(start.length));
		}
	}
	return [...ids].map((entityId) => ({ semesterId, feature, entityId }));
}
