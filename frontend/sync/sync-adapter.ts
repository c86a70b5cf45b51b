// The interface of the sync engine's adapters, and the one used while signed out.
import type { ChangeEvent } from '../data/change-bus';
import type { SyncConflict } from './merge';

export interface PushResult {
	accepted: boolean;
	serverSequence: number;
	conflict?: SyncConflict;
	/** The request did not get through (network or server): no answer arrived. */
	failed?: boolean;
}

export interface PullResult {
	changes: ChangeEvent[];
	watermark: number;
}

export type RemoteHandler = (events: ChangeEvent[]) => Promise<void>;

export interface SyncAdapter {
	readonly id: 'noop' | 'polling';
	readonly connected: boolean;
	connect(): Promise<void>;
	disconnect(): void;
	push(event: ChangeEvent): Promise<PushResult>;
	pull(watermark: number): Promise<PullResult>;
	onRemoteChanges(handler: RemoteHandler): () => void;
	simulateReceiveEvents(events: ChangeEvent[]): Promise<void>;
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

	async push(event: ChangeEvent): Promise<PushResult> {
		console.log('[Sync:Noop] push', event);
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
