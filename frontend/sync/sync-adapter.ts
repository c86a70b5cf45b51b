// The interface of the sync engine's adapters, and the one used while signed out.
import type { ChangeEvent, EntityFeature } from '../data/change-bus';
import type { BulkEntry } from './backend-client';
import type { SyncConflict } from './merge';

export interface PushResult {
	accepted: boolean;
	serverSequence: number;
	conflict?: SyncConflict;
	/** The request did not get through (network or server): no answer arrived. */
	failed?: boolean;
}

/** A change from the server; `sequence` is its row's, absent for simulated changes. */
export type RemoteEvent = ChangeEvent & { readonly sequence?: number };

export interface PullResult {
	changes: RemoteEvent[];
	watermark: number;
}

/**
 * Applies a batch of remote changes. `final` is false for a page that more pages of the same
 * pull follow: what depends on the whole pull (which semester is active) may wait for the final
 * call, which an adapter passing false always makes before its poll ends, with no events if need be.
 */
export type RemoteHandler = (events: RemoteEvent[], final?: boolean) => Promise<void>;

/** Told after every poll and every failed request: the failure's message, or null when all went through. */
export type TroubleListener = (message: string | null) => void;

export interface SyncAdapter {
	readonly id: 'noop' | 'polling';
	readonly connected: boolean;
	connect(): Promise<void>;
	disconnect(): void;
	push(event: ChangeEvent): Promise<PushResult>;
	pull(watermark: number): Promise<PullResult>;
	onRemoteChanges(handler: RemoteHandler): () => void;
	simulateReceiveEvents(events: ChangeEvent[]): Promise<void>;
	/** The signed-in user of a cloud adapter; absent or null without one. */
	readonly userId?: string | null;
	/** Changes wait to be sent again, or the last poll failed: the status stays "error". */
	readonly failing?: boolean;
	onTrouble?(listener: TroubleListener): () => void;
	/** False while a cloud adapter has not yet caught up and uploaded for its connection. */
	readonly synced?: boolean;
	/** Sets the initial upload, run once per connection after its first complete pull. */
	onCaughtUp?(handler: () => Promise<void>): () => void;
	/** Disconnects and resolves once nothing of the connection runs any more. */
	stop?(): Promise<void>;
	/**
	 * Inserts records never synced in one request and remembers what was sent; answers the ids
	 * that already existed on the server. Records it could not send wait to be sent again.
	 */
	insertNew?(semesterId: string, feature: EntityFeature, entries: BulkEntry[]): Promise<string[]>;
}

/** Accepts every push and pulls nothing. */
export class NoopSyncAdapter implements SyncAdapter {
	readonly id = 'noop' as const;
	connected = false;
	private handler: RemoteHandler | null = null;

	async connect(): Promise<void> {
		console.log('[Sync:Noop] connect');
		this.connected = true;
	}

	disconnect(): void {
		console.log('[Sync:Noop] disconnect');
		this.connected = false;
	}

	// Not logged: a calendar import pushes thousands of records here at once.
	async push(_event: ChangeEvent): Promise<PushResult> {
		return { accepted: true, serverSequence: 0 };
	}

	async pull(watermark: number): Promise<PullResult> {
		console.log('[Sync:Noop] pull', { sinceWatermark: watermark });
		return { changes: [], watermark };
	}

	onRemoteChanges(handler: RemoteHandler): () => void {
		console.log('[Sync:Noop] onRemoteChanges');
		this.handler = handler;
		return () => {
			if (this.handler === handler) this.handler = null;
		};
	}

	async simulateReceiveEvents(events: ChangeEvent[]): Promise<void> {
		console.log('[Sync:Noop] simulateReceiveEvents', events);
		await this.handler?.(events);
	}
}
