// Three-way merge of one record's top-level fields, and the conflict log.
import { dequal } from 'dequal';
import type { SyncedFeature } from './backend-client';

export const TOMBSTONE_FIELD = '__tombstone__';
export const CONFLICT_LOG_KEY = 'ZELBORA_V2_UNRESOLVED_CONFLICTS';

type JsonRecord = Record<string, unknown>;

export interface FieldConflict {
	feature: SyncedFeature;
	semesterId: string;
	entityId: string;
	field: string;
	localValue: unknown;
	serverValue: unknown;
	timestamp: number;
}

export interface MergeResult {
	/** The record to write, or null when there is nothing to write. */
	merged: JsonRecord | null;
	userConflicts: FieldConflict[];
}

/** An entry of the conflict log; fields in this order. */
export interface SyncConflict {
	entityId: string;
	feature: SyncedFeature;
	semesterId: string;
	localPayload: unknown;
	serverPayload: unknown;
	lastKnownSequence: number;
	serverSequence: number;
}

export function syncConflict(fields: SyncConflict): SyncConflict {
	const { entityId, feature, semesterId, localPayload, serverPayload, lastKnownSequence, serverSequence } = fields;
	return { entityId, feature, semesterId, localPayload, serverPayload, lastKnownSequence, serverSequence };
}

/**
 * Equality of stored values. Key order inside objects is ignored: the shell's store and the
 * server both hand objects back with their keys reordered. Arrays keep their order, and an
 * absent field differs from a null one.
 */
export function valuesEqual(a: unknown, b: unknown): boolean {
	if (a === b) return true;
	if (a === undefined || b === undefined || a === null || b === null) return false;
	if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b)) return false;
	return typeof a === 'object' && dequal(a, b);
}

export interface MergeInput {
	feature: SyncedFeature;
	semesterId: string;
	entityId: string;
	base: JsonRecord | null;
	mine: JsonRecord | null;
	theirs: JsonRecord | null;
}

export function threeWayMerge({ feature, semesterId, entityId, base, mine, theirs }: MergeInput): MergeResult {
	const timestamp = Date.now();
	const conflict = (field: string, localValue: unknown, serverValue: unknown): FieldConflict => ({
		feature,
		semesterId,
		entityId,
		field,
		localValue,
		serverValue,
		timestamp
	});
	if (theirs === null && mine !== null) return { merged: null, userConflicts: [conflict(TOMBSTONE_FIELD, mine, null)] };
	if (mine === null && theirs !== null) return { merged: null, userConflicts: [conflict(TOMBSTONE_FIELD, null, theirs)] };
	if (mine === null || theirs === null) return { merged: null, userConflicts: [] };

	const b = base ?? {};
	const keys = [...new Set([...Object.keys(b), ...Object.keys(mine), ...Object.keys(theirs)])];
	const has = (record: JsonRecord, key: string) => Object.prototype.hasOwnProperty.call(record, key);
	const merged: JsonRecord = {};
	const userConflicts: FieldConflict[] = [];
	for (const key of keys) {
		const bv = has(b, key) ? b[key] : undefined;
		const mv = has(mine, key) ? mine[key] : undefined;
		const tv = has(theirs, key) ? theirs[key] : undefined;
		const mineChanged = !valuesEqual(mv, bv);
		const theirsChanged = !valuesEqual(tv, bv);
		let taken: unknown;
		if (mineChanged && theirsChanged) {
			if (valuesEqual(mv, tv)) taken = mv;
			else {
				taken = tv;
				userConflicts.push(conflict(key, mv, tv));
			}
		} else taken = mineChanged ? mv : tv;
		if (taken !== undefined) merged[key] = taken;
	}
	return { merged, userConflicts };
}

/** What the conflict log needs of the store. */
export interface KeyValueStore {
	get<T = unknown>(key: string): Promise<T | null>;
	save(key: string, value: unknown): Promise<void>;
	remove(key: string): Promise<void>;
}

export async function appendConflict(store: KeyValueStore, entry: SyncConflict): Promise<void> {
	const log = (await store.get<SyncConflict[]>(CONFLICT_LOG_KEY)) ?? [];
	log.push(syncConflict(entry));
	await store.save(CONFLICT_LOG_KEY, log);
}
