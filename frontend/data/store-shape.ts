// The forms the data layer reads from the store file. A file whose values do
// not have them (a number where the semester list should be) could not be
// loaded on any start, so it is kept aside and the data starts fresh instead.
// The records inside the data lists are checked one by one (record-shape.ts).
import type { EntityFeature } from './change-bus';
import { ENTITY_FEATURES, STORE_KEY_CODES } from './store';

const SYNC_KEY_PREFIX = 'ZELBORA_V2_';

function isRecord(value: unknown): value is Record<string, unknown> {
	return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isPairList(value: unknown, isValue: (record: unknown) => boolean): boolean {
	return (
		Array.isArray(value) &&
		value.every((pair) => Array.isArray(pair) && pair.length === 2 && typeof pair[0] === 'string' && isValue(pair[1]))
	);
}

/** The feature whose list a key holds ("<semester id>_RMS" and the like); null for other keys. */
export function dataKeyFeature(key: string): EntityFeature | null {
	// Keys of others (sync bookkeeping) are left to their readers.
	if (key.startsWith(SYNC_KEY_PREFIX)) return null;
	return ENTITY_FEATURES.find((feature) => key.endsWith(`_${STORE_KEY_CODES[feature]}`)) ?? null;
}

function readableValue(key: string, value: unknown): boolean {
	// A missing value and null read alike, as nothing stored.
	if (value === null) return true;
	switch (key) {
		case STORE_KEY_CODES.active:
			return typeof value === 'string';
		case STORE_KEY_CODES.semesters:
			return isPairList(value, (semester) => isRecord(semester) && typeof semester.name === 'string');
		case STORE_KEY_CODES.preferences:
			return isRecord(value);
		case STORE_KEY_CODES.pushed:
			return Array.isArray(value) && value.every((id) => typeof id === 'string');
	}
	return dataKeyFeature(key) === null || Array.isArray(value);
}

/** The keys whose values the data layer could not read, in file order; empty when it can read them all. */
export function misshapenKeys(entries: Iterable<readonly [string, unknown]>): string[] {
	const keys: string[] = [];
	for (const [key, value] of entries) if (!readableValue(key, value)) keys.push(key);
	return keys;
}
