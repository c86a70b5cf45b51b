// The signed-in adapter: pushes with optimistic concurrency on each row's sequence.
import type { ChangeEvent } from '../data/change-bus';
import type { BackendClient, SyncedFeature } from './backend-client';
import { appendConflict, syncConflict, threeWayMerge, type KeyValueStore, type SyncConflict } from './merge';
import type { PullResult, PushResult, RemoteHandler, SyncAdapter } from './sync-adapter';

export const lksSeqKey = (semesterId: string, feature: string, entityId: string) =>
	`ZELBORA_V2_LKS_SEQ_${semesterId}_${feature}_${entityId}`;
export const lksPayloadKey = (semesterId: string, feature: string, entityId: string) =>
	`ZELBORA_V2_LKS_PAYLOAD_${semesterId}_${feature}_${entityId}`;

type Table = Pick<BackendClient, 'casUpdate' | 'insertIfNew' | 'getRow'>;
type JsonRecord = Record<string, unknown>;

/** Thrown when a request did not get through, so the push reads as failed, not as an absent row. */
class RequestFailed extends Error {}

export class PollingSyncAdapter implements Omit<SyncAdapter, 'connect' | 'disconnect' | 'pull' | 'onRemoteChanges' | 'simulateReceiveEvents'> {
	readonly id = 'polling' as const;
	protected _connected = false;
	_userId: string | null = null;
	protected _remoteHandler: RemoteHandler | null = null;

	constructor(
		protected readonly table: Table,
		protected readonly store: KeyValueStore,
		protected readonly deviceId: string
	) {}

	get connected(): boolean {
		return this._connected;
	}

	async push(event: ChangeEvent): Promise<PushResult> {
		const userId = this._userId;
		if (!userId) {
			console.warn('[Sync:Polling] push: not connected');
			return { accepted: false, serverSequence: 0 };
		}
		const { semesterId, entityId } = event;
		const feature = event.feature as SyncedFeature;
		const mine = (event.payload ?? null) as JsonRecord | null;
		const ok = <T>(answer: { value: T; failure: unknown }): T => {
			if (answer.failure) throw new RequestFailed(String((answer.failure as { message: string }).message));
			return answer.value;
		};
		const remember = async (sequence: number, payload: unknown) => {
			await this.store.save(lksSeqKey(semesterId, feature, entityId), sequence);
			await this.store.save(lksPayloadKey(semesterId, feature, entityId), payload);
		};
		try {
			const known = (await this.store.get<number>(lksSeqKey(semesterId, feature, entityId))) ?? 0;
			const updated = ok(await this.table.casUpdate(userId, semesterId, feature, entityId, mine, known, this.deviceId));
			if (updated) {
				await remember(updated.sequence, mine);
				return { accepted: true, serverSequence: updated.sequence };
			}
			if (known === 0) {
				const inserted = ok(await this.table.insertIfNew(userId, semesterId, feature, entityId, mine, this.deviceId));
				if (inserted) {
					await remember(inserted.sequence, mine);
					return { accepted: true, serverSequence: inserted.sequence };
				}
			}
			const row = ok(await this.table.getRow(userId, semesterId, feature, entityId));
			const theirs = (row?.payload ?? null) as JsonRecord | null;
			const serverSequence = row?.sequence ?? 0;
			const base = await this.store.get<JsonRecord>(lksPayloadKey(semesterId, feature, entityId));
			const { merged, userConflicts } = threeWayMerge({ feature, semesterId, entityId, base, mine, theirs });
			let conflict: SyncConflict | undefined;
			if (userConflicts.length > 0) {
				conflict = syncConflict({ entityId, feature, semesterId, localPayload: mine, serverPayload: theirs, lastKnownSequence: known, serverSequence });
				await appendConflict(this.store, conflict);
			}
			if (merged !== null) {
				const written = ok(await this.table.casUpdate(userId, semesterId, feature, entityId, merged, serverSequence, this.deviceId));
				if (written) {
					await remember(written.sequence, merged);
					return { accepted: true, serverSequence: written.sequence };
				}
			}
			return { accepted: false, serverSequence, conflict };
		} catch (error) {
			console.warn('[Sync:Polling] push error', error);
			return { accepted: false, serverSequence: 0, failed: error instanceof RequestFailed };
		}
	}
}
