// The store file's keys of the sync bookkeeping, made and parsed here only. Their layout is the
// one stored files have: the current account's keys keep these names.
import { FEATURE_CONFIG, type Feature } from '../data/change-bus';
import { STORE_KEY_CODES } from '../data/store';
import type { SyncedFeature } from './backend-client';

/** The features whose records go to the account, each with its own rows. */
export const SYNCED_FEATURES: readonly SyncedFeature[] = (Object.keys(FEATURE_CONFIG) as Feature[]).filter(
	(feature): feature is SyncedFeature => FEATURE_CONFIG[feature].sync
);

export const LKS_SEQ_PREFIX = 'ZELBORA_V2_LKS_SEQ_';
export const LKS_PAYLOAD_PREFIX = 'ZELBORA_V2_LKS_PAYLOAD_';

/** The last server sequence known for an entity; absent or 0: never synced. */
export const lksSeqKey = (semesterId: string, feature: string, entityId: string) => `${LKS_SEQ_PREFIX}${semesterId}_${feature}_${entityId}`;
/** The entity's payload at that sequence: the base of a three-way merge. */
export const lksPayloadKey = (semesterId: string, feature: string, entityId: string) =>
	`${LKS_PAYLOAD_PREFIX}${semesterId}_${feature}_${entityId}`;
export const watermarkKey = (userId: string) => `ZELBORA_V2_WATERMARK_${userId}`;
/** The changes made here that have not reached the account yet, in the order they were made. */
export const OUTBOX_KEY = 'ZELBORA_V2_OUTBOX';
/** The user whose account the last known keys, `PSH` and the outbox describe. */
export const SYNC_USER_KEY = 'ZELBORA_V2_SYNC_USER';
const ASIDE_PREFIX = 'ZELBORA_V2_ASIDE_';
/** Another account's bookkeeping, set aside while a different account is signed in here. */
export const asideKey = (userId: string) => `${ASIDE_PREFIX}${userId}`;
/** The user whose bookkeeping an aside key holds; null for any other key. */
export const asideUser = (key: string): string | null => (key.startsWith(ASIDE_PREFIX) ? key.slice(ASIDE_PREFIX.length) : null);

/** The keys that belong to the account the device's bookkeeping describes (`PSH` among them). */
export function isAccountKey(key: string): boolean {
	return key === STORE_KEY_CODES.pushed || key === OUTBOX_KEY || key.startsWith(LKS_SEQ_PREFIX) || key.startsWith(LKS_PAYLOAD_PREFIX);
}

export interface EntityRef {
	semesterId: string;
	feature: SyncedFeature;
	entityId: string;
}

/** Semester, feature and entity of a last known key; semester ids hold no underscore. */
export function parseLastKnownKey(key: string): EntityRef | null {
	const prefix = key.startsWith(LKS_SEQ_PREFIX) ? LKS_SEQ_PREFIX : key.startsWith(LKS_PAYLOAD_PREFIX) ? LKS_PAYLOAD_PREFIX : null;
	if (prefix === null) return null;
	const tail = key.slice(prefix.length);
	const cut = tail.indexOf('_');
	if (cut <= 0) return null;
	const rest = tail.slice(cut + 1);
	const feature = SYNCED_FEATURES.find((f) => rest.startsWith(`${f}_`));
	if (!feature) return null;
	const entityId = rest.slice(feature.length + 1);
	return entityId === '' ? null : { semesterId: tail.slice(0, cut), feature, entityId };
}
