// The fields a record from another device must carry before it is applied here, one check per
// feature: a row written by an older or a faulty client must not reach the collections.
import { checkSemester, RECORD_CHECKS } from '../data/record-shape';
import type { SyncedFeature } from './backend-client';

type Fields = Record<string, unknown>;

const text = (value: unknown) => typeof value === 'string';
// An optional field may also come as null from older writers; readers take it as absent.
const optionalText = (value: unknown) => value === undefined || value === null || typeof value === 'string';
const isRecord = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value);

/** The first field that fails its check, as "name: text", or null when all hold. */
function firstProblem(record: Fields, checks: Record<string, [(value: unknown) => boolean, string]>): string | null {
	for (const [field, [holds, form]] of Object.entries(checks)) {
		if (!holds(record[field])) return `${field}: ${form}`;
	}
	return null;
}

const CHECKS: Record<SyncedFeature, Record<string, [(value: unknown) => boolean, string]>> = {
	semesters: { name: [text, 'text'] },
	ramos: { name: [text, 'text'], color: [text, 'text'] },
	schedule: {
		category: [text, 'text'],
		title: [optionalText, 'text'],
		description: [optionalText, 'text'],
		ramoId: [optionalText, 'text'],
		date: [optionalText, 'text'],
		startTime: [optionalText, 'text'],
		endTime: [optionalText, 'text'],
		daysOfWeek: [(v) => v === undefined || v === null || (Array.isArray(v) && v.every((d) => Number.isInteger(d))), 'list of weekdays']
	},
	escenarios: {
		name: [text, 'text'],
		scriptRaw: [text, 'text'],
		ramoId: [optionalText, 'text'],
		variableEntries: [(v) => v === undefined || v === null || isRecord(v), 'record'],
		renderTypes: [(v) => v === undefined || v === null || Array.isArray(v), 'list'],
		lastResult: [
			(v) =>
				v === undefined ||
				v === null ||
				(isRecord(v) &&
					(v.plan === undefined ||
						(Array.isArray(v.plan) &&
							v.plan.every((pair) => Array.isArray(pair) && pair.length === 2 && text(pair[0]) && typeof pair[1] === 'number')))),
			'result with a list of [name, value] pairs'
		]
	},
	todos: { text: [text, 'text'], completed: [(v) => typeof v === 'boolean', 'true or false'], ramoId: [optionalText, 'text'] }
};

/** Why a record of that feature cannot be applied, or null when it can; null (a deletion) always can. */
export function payloadProblem(feature: SyncedFeature, payload: unknown): string | null {
	if (payload === null) return null;
	if (!isRecord(payload)) return 'payload is not a record';
	return firstProblem(payload, CHECKS[feature]);
}

/**
 * A record that passed `payloadProblem`, as this device stores it: mended the way the store
 * file's records are (a colour that is not plain hex becomes the neutral grey, optional fields
 * of the wrong type are dropped), or null when it still cannot be shown.
 */
export function mendedPayload(feature: SyncedFeature, entityId: string, payload: Fields): Fields | null {
	const record = feature === 'semesters' ? checkSemester(payload) : RECORD_CHECKS[feature](entityId, payload);
	return record as Fields | null;
}
