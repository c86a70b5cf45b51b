// The initial upload of a connection: what this device holds that the account lacks.
import type { ChangeEvent, EntityFeature, Feature } from '../data/change-bus';
import type { Pair, Semester } from '../data/records';
import { dataKey, ENTITY_FEATURES, type PersistentStore } from '../data/store';
import { knownPayload, knownSequence, type SyncBookkeeping } from './bookkeeping';
import { valuesEqual } from './merge';
import type { PushResult, SyncAdapter } from './sync-adapter';

export interface UploadContext {
	semestres: ReadonlyMap<string, Semester>;
	store: PersistentStore;
	bookkeeping: SyncBookkeeping;
	adapter: SyncAdapter;
	deviceId: string;
	/** The tracked push of the engine. */
	push(event: ChangeEvent): Promise<PushResult>;
	/** Notes a semester row the account accepted. */
	markPushed(semesterId: string): Promise<void>;
}

/**
 * Uploads records never synced with any account in one bulk insert per semester and feature,
 * and every record and semester row changed since it was last synced (by an older version,
 * which kept no outbox). Nothing is deleted here: deletions go only as the deletion events this
 * device recorded. Records and semesters synced with another account that signed in here stay
 * that account's. An empty semester never synced waits for its first content, as a new one
 * does: a new device's placeholder then never reaches the account.
 */
export async function uploadLocalState(ctx: UploadContext): Promise<void> {
	if (!ctx.adapter.userId || !ctx.adapter.insertNew) return;
	for (const [semesterId, semester] of [...ctx.semestres]) await uploadSemester(ctx, semesterId, semester);
}

async function uploadSemester(ctx: UploadContext, semesterId: string, semester: Semester): Promise<void> {
	const { store, bookkeeping, adapter } = ctx;
	if (await bookkeeping.elsewhere({ semesterId, feature: 'semesters', entityId: semesterId })) return;
	const lists = new Map<EntityFeature, Pair<unknown>[]>();
	for (const feature of ENTITY_FEATURES) {
		lists.set(feature, (await store.get<Pair<unknown>[]>(dataKey(semesterId, feature))) ?? []);
	}
	const semesterSeq = await knownSequence(store, semesterId, 'semesters', semesterId);
	if (semesterSeq === 0 && [...lists.values()].every((pairs) => pairs.length === 0)) return;
	if (semesterSeq === 0 || !valuesEqual(semester, await knownPayload(store, semesterId, 'semesters', semesterId))) {
		const result = await ctx.push(uploadEvent(ctx, semesterId, 'semesters', semesterId, { ...semester }));
		if (result.accepted) await ctx.markPushed(semesterId);
	}
	const changed: [EntityFeature, string, unknown][] = [];
	for (const feature of ENTITY_FEATURES) {
		const fresh: Pair<unknown>[] = [];
		for (const [entityId, record] of lists.get(feature)!) {
			if ((await knownSequence(store, semesterId, feature, entityId)) > 0) {
				if (!valuesEqual(record, await knownPayload(store, semesterId, feature, entityId))) changed.push([feature, entityId, record]);
			} else if (!(await bookkeeping.elsewhere({ semesterId, feature, entityId }))) {
				fresh.push([entityId, record]);
			}
		}
		if (fresh.length === 0) continue;
		const existed = await adapter.insertNew!(
			semesterId,
			feature,
			fresh.map(([entityId, payload]) => ({ entityId, payload }))
		);
		const records = new Map(fresh);
		for (const entityId of existed) await uploadPush(ctx, uploadEvent(ctx, semesterId, feature, entityId, records.get(entityId)));
	}
	for (const [feature, entityId, record] of changed) await uploadPush(ctx, uploadEvent(ctx, semesterId, feature, entityId, record));
}

async function uploadPush(ctx: UploadContext, event: ChangeEvent): Promise<void> {
	try {
		await ctx.push(event);
	} catch (error) {
		console.warn(`[SyncRouter] push failed for ${event.feature}:${event.entityId}`, error);
	}
}

function uploadEvent(ctx: UploadContext, semesterId: string, feature: Feature, entityId: string, payload: unknown): ChangeEvent {
	return {
		feature,
		action: 'updated',
		entityId,
		semesterId,
		payload,
		deviceId: ctx.deviceId,
		origin: 'local',
		timestamp: Date.now()
	};
}
