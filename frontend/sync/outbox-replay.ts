// The outbox replay: the changes made here that have not reached the account, sent in the
// order they were made, each as what it was.
import type { ChangeEvent } from '../data/change-bus';
import type { Pair } from '../data/records';
import { dataKey, STORE_KEY_CODES } from '../data/store';
import type { EntityRef } from './bookkeeping-keys';
import { knownSequence, type BookkeepingStore, type OutboxEntry, type SyncBookkeeping } from './bookkeeping';
import { appendConflict } from './merge';
import type { PushResult } from './sync-adapter';

export interface ReplayContext {
	store: BookkeepingStore;
	bookkeeping: SyncBookkeeping;
	deviceId: string;
	/** The adapter's push, which takes a change out of the outbox once the account answered. */
	push(event: ChangeEvent): Promise<PushResult>;
	/** The initial upload of this connection has run: a record never synced no longer waits for it. */
	uploaded: boolean;
}

/**
 * Sends the outbox's changes in order: a deletion as a deletion, any other change with the
 * record as stored now. A record no longer stored here is no deletion, and one the account never
 * held waits for the initial upload. Answers false when a request still failed (the rest waits).
 */
export async function replayOutbox(ctx: ReplayContext): Promise<boolean> {
	for (const entry of [...ctx.bookkeeping.pending]) {
		const payload = entry.deleted ? null : await storedState(ctx.store, entry);
		if (!(await worthSending(ctx, entry, payload))) {
			await ctx.bookkeeping.sent([entry]);
			continue;
		}
		const result = await ctx.push({
			semesterId: entry.semesterId,
			feature: entry.feature,
			entityId: entry.entityId,
			action: entry.deleted ? 'deleted' : 'updated',
			payload,
			deviceId: ctx.deviceId,
			origin: 'local',
			timestamp: Date.now()
		});
		if (result.failed) return false;
		if (!result.accepted && result.conflict) await appendConflict(ctx.store, result.conflict);
	}
	return true;
}

async function worthSending(ctx: ReplayContext, entry: OutboxEntry, payload: unknown): Promise<boolean> {
	if (!entry.deleted && payload === null) return false;
	// Another account's record never goes to this one.
	if (await ctx.bookkeeping.elsewhere(entry)) return false;
	if ((await knownSequence(ctx.store, entry.semesterId, entry.feature, entry.entityId)) > 0) return true;
	// Never synced: a deletion has nothing to delete, and a record goes with the initial upload's bulk insert.
	return !entry.deleted && ctx.uploaded;
}

async function storedState(store: BookkeepingStore, { semesterId, feature, entityId }: EntityRef): Promise<unknown> {
	const key = feature === 'semesters' ? STORE_KEY_CODES.semesters : dataKey(semesterId, feature);
	const id = feature === 'semesters' ? semesterId : entityId;
	const pairs = (await store.get<Pair<unknown>[]>(key)) ?? [];
	return pairs.find(([pairId]) => pairId === id)?.[1] ?? null;
}
