// The signed-in adapter: pushes with optimistic concurrency on each row's sequence and polls
// the account's rows that other devices wrote.
import type { ChangeEvent, EntityFeature } from '../data/change-bus';
import type { BackendClient, BulkEntry, SyncedFeature, SyncRow, TableResult } from './backend-client';
import { lksPayloadKey, lksSeqKey, SYNCED_FEATURES, watermarkKey, type EntityRef } from './bookkeeping-keys';
import type { BookkeepingStore, SyncBookkeeping } from './bookkeeping';
import { appendConflict, syncConflict, threeWayMerge } from './merge';
import { replayOutbox } from './outbox-replay';
import { mendedPayload, payloadProblem } from './payload-shape';
import type {
	PullResult,
	PushResult,
	RemoteEvent,
	RemoteHandler,
	SyncAdapter,
	TroubleListener
} from './sync-adapter';

/** Rows asked for per request of a pull. */
export const PULL_PAGE_SIZE = 1000;

type Table = Pick<BackendClient, 'casUpdate' | 'insertIfNew' | 'getRow' | 'getWatermark' | 'changesSince' | 'bulkInsertIfNew'>;
type JsonRecord = Record<string, unknown>;

export interface PollingOptions {
	table: Table;
	store: BookkeepingStore;
	/** The outbox and the accounts set aside, shared with the sync router. */
	bookkeeping: SyncBookkeeping;
	deviceId: string;
	/** The signed-in user, or null. */
	currentUser: () => { id: string } | null | Promise<{ id: string } | null>;
	online: () => boolean;
	intervalMs: number;
	pageSize?: number;
	/** Called when another account's bookkeeping was set aside, before this user's first poll. */
	onAccountChange?: () => void | Promise<void>;
}

/** Thrown when a request did not get through, so a push reads as failed, not as an absent row. */
class RequestFailed extends Error {}

function ok<T>(answer: TableResult<T>): T {
	if (answer.failure) throw new RequestFailed(answer.failure.message);
	return answer.value;
}

const messageOf = (error: unknown) => (error instanceof Error && error.message ? error.message : String(error));

function isRecord(value: unknown): value is JsonRecord {
	return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A row the device can take: a synced feature, ids present, a record or a deletion. */
function rowProblem(row: SyncRow): string | null {
	if (!SYNCED_FEATURES.includes(row.feature)) return 'unknown feature';
	if (typeof row.semester_id !== 'string' || row.semester_id === '') return 'no semester id';
	if (typeof row.entity_id !== 'string' || row.entity_id === '') return 'no entity id';
	if (row.payload !== null && !isRecord(row.payload)) return 'payload is not a record';
	return payloadProblem(row.feature, row.payload);
}

/** A row whose record fails the check: to a merge, as if there were none. */
function unusable(row: SyncRow): boolean {
	if (row.payload === null) return false;
	return rowProblem(row) !== null || mendedPayload(row.feature, row.entity_id, row.payload as JsonRecord) === null;
}

/** The requests a pull opens with: the account's highest sequence, and maybe its first page. */
interface PullOpening {
	max: Promise<TableResult<number>>;
	first: Promise<TableResult<SyncRow[]>> | null;
}

/** Runs once a connection's first pull has been applied whole; the initial upload. */
export type CaughtUpHandler = () => Promise<void>;

export class PollingSyncAdapter implements SyncAdapter {
	readonly id = 'polling' as const;
	protected _connected = false;
	_userId: string | null = null;
	_deviceWatermark = 0;
	protected _timer: ReturnType<typeof setTimeout> | null = null;
	protected _remoteHandler: RemoteHandler | null = null;
	private trouble: TroubleListener | null = null;
	private lastTickFailed = false;
	/** Moves on every disconnect, so work begun for an earlier connection ends without effect. */
	private generation = 0;
	private connecting: Promise<void> | null = null;
	private ticking: { generation: number; done: Promise<void> } | null = null;
	private caughtUpHandler: CaughtUpHandler | null = null;
	/** The initial upload has run for this connection. */
	private uploaded = false;
	private storingWatermark: Promise<void> = Promise.resolve();
	private readonly table: Table;
	private readonly store: BookkeepingStore;
	private readonly bookkeeping: SyncBookkeeping;
	private readonly deviceId: string;
	readonly intervalMs: number;
	private readonly pageSize: number;

	constructor(private readonly options: PollingOptions) {
		this.table = options.table;
		this.store = options.store;
		this.bookkeeping = options.bookkeeping;
		this.deviceId = options.deviceId;
		this.intervalMs = options.intervalMs;
		this.pageSize = options.pageSize ?? PULL_PAGE_SIZE;
	}

	get connected(): boolean {
		return this._connected;
	}

	get userId(): string | null {
		return this._userId;
	}

	get hasUnsent(): boolean {
		return this.bookkeeping.pending.length > 0;
	}

	/** Changes wait to be sent, or the last poll failed. */
	get failing(): boolean {
		return this.hasUnsent || this.lastTickFailed;
	}

	/** Connected, with a complete first pull applied and the initial upload run. */
	get synced(): boolean {
		return this._connected && this.uploaded;
	}

	/**
	 * Sets what runs after a connection's first complete pull, inside that tick: no poll starts
	 * while it runs, and a first pull that failed part-way leaves it for the next complete one.
	 */
	onCaughtUp(handler: CaughtUpHandler): () => void {
		this.caughtUpHandler = handler;
		return () => {
			if (this.caughtUpHandler === handler) this.caughtUpHandler = null;
		};
	}

	onTrouble(listener: TroubleListener): () => void {
		this.trouble = listener;
		return () => {
			if (this.trouble === listener) this.trouble = null;
		};
	}

	/** One connection at a time: a call while connecting waits for that connection. */
	connect(): Promise<void> {
		if (this._connected) return Promise.resolve();
		this.connecting ??= this.open().finally(() => (this.connecting = null));
		return this.connecting;
	}

	private async open(): Promise<void> {
		if (!this.options.online()) {
			console.warn('[Sync:Polling] connect: offline, skipping');
			return;
		}
		const generation = this.generation;
		const user = await this.options.currentUser();
		if (!user) {
			console.warn('[Sync:Polling] connect: no authenticated user');
			return;
		}
		const deviceWatermark = (await this.store.get<number>(watermarkKey(user.id))) ?? 0;
		// The first pull's requests travel while the account's bookkeeping is set up: they depend on none of it.
		const opening = this.openPull(user.id, deviceWatermark, true);
		if (await this.bookkeeping.adopt(user.id)) await this.options.onAccountChange?.();
		if (generation !== this.generation) return;
		this._userId = user.id;
		this._deviceWatermark = deviceWatermark;
		this.uploaded = false;
		this._connected = true;
		console.log('[Sync:Polling] connect', { userId: user.id, deviceWatermark });
		performance.mark('sync-connected');
		await this._tick(opening);
		if (generation === this.generation) this.schedule();
	}

	disconnect(): void {
		console.log('[Sync:Polling] disconnect');
		this.generation += 1;
		if (this._timer !== null) clearTimeout(this._timer);
		this._timer = null;
		if (this._deviceWatermark > 0 && this._userId) {
			this.storingWatermark = this.store
				.save(watermarkKey(this._userId), this._deviceWatermark)
				.catch((error) => console.warn('[Sync:Polling] disconnect: watermark not stored', error));
		}
		this._connected = false;
		this._userId = null;
		this._deviceWatermark = 0;
		this.lastTickFailed = false;
		this.uploaded = false;
	}

	/** Disconnects and resolves once the running tick and the watermark's storing have ended. */
	async stop(): Promise<void> {
		const running = this.ticking?.done;
		this.disconnect();
		await running;
		await this.connecting;
		await this.storingWatermark;
	}

	/** One timer per adapter; the next poll is set once the previous one has finished. */
	private schedule(): void {
		if (this._timer !== null || !this._connected) return;
		const generation = this.generation;
		this._timer = setTimeout(async () => {
			this._timer = null;
			await this._tick();
			if (generation === this.generation) this.schedule();
		}, this.intervalMs);
	}

	/** One poll, with its requests sent already when given; a call while one runs for this connection waits for it. */
	_tick(opening?: PullOpening): Promise<void> {
		if (!this._userId || !this._connected) return Promise.resolve();
		const generation = this.generation;
		if (this.ticking?.generation === generation) return this.ticking.done;
		const previous = this.ticking?.done ?? Promise.resolve();
		const done = previous.then(() => this.runTick(generation, opening));
		this.ticking = { generation, done };
		void done.finally(() => {
			if (this.ticking?.done === done) this.ticking = null;
		});
		return done;
	}

	private async runTick(generation: number, opening?: PullOpening): Promise<void> {
		const userId = this._userId;
		if (!userId || !this._connected || generation !== this.generation) return;
		// The handler of a page handed over with more to follow, until a final call is made.
		let unsettled: RemoteHandler | null = null;
		const settle = async () => {
			const handler = unsettled;
			unsettled = null;
			if (handler) await handler([], true);
		};
		try {
			// Marked for a connection's first pull only: the page's timeline is not to grow with every poll.
			const mark = (name: string) => !this.uploaded && performance.mark(name);
			mark('sync-poll');
			await this.sendUnsent();
			for await (const { changes, watermark, more } of this.pages(this._deviceWatermark, opening)) {
				mark('sync-page-fetched');
				if (generation !== this.generation) return;
				if (changes.length > 0) {
					const handler = this._remoteHandler;
					if (!handler) return;
					unsettled = more ? handler : null;
					// The watermark moves only once a page is applied: a failed apply is fetched again.
					await handler(changes, !more);
					if (generation !== this.generation) return;
				}
				this._deviceWatermark = watermark;
				await this.store.save(watermarkKey(userId), watermark);
				mark('sync-page-applied');
			}
			if (generation !== this.generation) return;
			// The last page held nothing to apply, or the pages ended short: settled before the upload.
			await settle();
			if (generation !== this.generation) return;
			if (!this.uploaded && this.caughtUpHandler) {
				await this.caughtUpHandler();
				if (generation !== this.generation) return;
			}
			this.uploaded = true;
			this.lastTickFailed = false;
			this.trouble?.(null);
		} catch (error) {
			console.warn('[Sync:Polling] _tick error', error);
			this.lastTickFailed = true;
			this.trouble?.(messageOf(error));
		} finally {
			// A pull that ended early (a failed page, a disconnect) still settles what its pages applied.
			await settle().catch((error) => console.warn('[Sync:Polling] pull not settled', error));
		}
	}

	async pull(watermark: number): Promise<PullResult> {
		try {
			return await this.fetchChanges(watermark);
		} catch (error) {
			console.warn('[Sync:Polling] pull error', error);
			return { changes: [], watermark };
		}
	}

	private async fetchChanges(from: number): Promise<PullResult> {
		const changes: RemoteEvent[] = [];
		let watermark = from;
		for await (const page of this.pages(from)) {
			changes.push(...page.changes);
			watermark = page.watermark;
		}
		return { changes, watermark };
	}

	/**
	 * Pages through the rows above `from` until the `max_sequence` asked for at the start (with
	 * `opening`, asked for already); each page's watermark is the highest sequence received so
	 * far, this device's rows and bad rows included, and `more` says whether pages follow. The
	 * rows' last known keys are left to the apply, which stores them once it holds the records.
	 * The next page is asked for as soon as a page has arrived, so it travels while this one is
	 * applied; a row it holds that the apply outdates is skipped by the apply, which compares
	 * sequences.
	 */
	private async *pages(from: number, opening?: PullOpening): AsyncGenerator<PullResult & { more: boolean }> {
		const userId = this._userId;
		if (!userId) return;
		const { max: maxAsked, first } = opening ?? this.openPull(userId, from, !this.uploaded);
		const pageAbove = (cursor: number) => this.pageAbove(userId, cursor);
		const max = ok(await maxAsked);
		let cursor = from;
		let next = cursor < max ? (first ?? pageAbove(cursor)) : null;
		while (next) {
			const rows = ok(await next);
			const before = cursor;
			for (const row of rows) if (Number.isFinite(row.sequence)) cursor = Math.max(cursor, row.sequence);
			if (cursor === before) return;
			next = cursor < max ? pageAbove(cursor) : null;
			const changes: RemoteEvent[] = [];
			for (const row of rows) {
				const event = await this.takeRow(row);
				if (event) changes.push(event);
			}
			yield { changes, watermark: cursor, more: next !== null };
		}
	}

	/**
	 * The highest sequence, and for a device's first pull of the account, which brings whatever
	 * the account holds, the first page along with it; any other poll, mostly quiet, asks for the
	 * highest sequence alone.
	 */
	private openPull(userId: string, from: number, firstOfConnection: boolean): PullOpening {
		const max = this.table.getWatermark(userId);
		// Dropped unread when the connection or the tick ends before it.
		max.catch(() => undefined);
		return { max, first: firstOfConnection && from === 0 ? this.pageAbove(userId, from) : null };
	}

	private pageAbove(userId: string, cursor: number): Promise<TableResult<SyncRow[]>> {
		const page = this.table.changesSince(userId, cursor, this.pageSize);
		// A page asked for ahead is dropped unread when the tick ends before it.
		page.catch(() => undefined);
		return page;
	}

	private async takeRow(row: SyncRow): Promise<RemoteEvent | null> {
		const problem = rowProblem(row);
		if (problem) {
			console.warn('[Sync:Polling] row skipped:', problem, row);
			return null;
		}
		// rowProblem let only a record or null through.
		const payload = row.payload === null ? null : mendedPayload(row.feature, row.entity_id, row.payload as JsonRecord);
		if (row.payload !== null && payload === null) {
			console.warn('[Sync:Polling] row skipped: a record this device cannot show', row);
			return null;
		}
		const ref: EntityRef = { semesterId: row.semester_id, feature: row.feature, entityId: row.entity_id };
		// Its own state waits to be sent; the retry merges with what the server holds.
		if (this.bookkeeping.holds(ref)) return null;
		if (row.device_id === this.deviceId) {
			// This device's own write, in a state it knows already.
			const known = (await this.store.get<number>(lksSeqKey(ref.semesterId, ref.feature, ref.entityId))) ?? 0;
			if (known >= row.sequence) return null;
		}
		return {
			semesterId: row.semester_id,
			feature: row.feature,
			entityId: row.entity_id,
			action: 'updated',
			payload,
			deviceId: row.device_id,
			origin: 'remote',
			timestamp: Date.parse(row.updated_at),
			sequence: row.sequence
		};
	}

	onRemoteChanges(handler: RemoteHandler): () => void {
		this._remoteHandler = handler;
		return () => {
			if (this._remoteHandler === handler) this._remoteHandler = null;
		};
	}

	async simulateReceiveEvents(events: ChangeEvent[]): Promise<void> {
		const handler = this._remoteHandler;
		if (!handler) return;
		const known: [string, unknown][] = [];
		for (const event of events) {
			if (!('payload' in event) || event.payload === undefined) continue;
			known.push([lksSeqKey(event.semesterId, event.feature, event.entityId), 0]);
			known.push([lksPayloadKey(event.semesterId, event.feature, event.entityId), event.payload]);
		}
		await this.store.saveMany(known);
		await handler(events);
	}

	async push(event: ChangeEvent): Promise<PushResult> {
		const userId = this._userId;
		if (!userId) {
			console.warn('[Sync:Polling] push: not connected');
			return { accepted: false, serverSequence: 0 };
		}
		const { semesterId, entityId } = event;
		const feature = event.feature as SyncedFeature;
		const ref: EntityRef = { semesterId, feature, entityId };
		const mine = (event.payload ?? null) as JsonRecord | null;
		const remember = (sequence: number, payload: unknown) =>
			this.store.saveMany([
				[lksSeqKey(semesterId, feature, entityId), sequence],
				[lksPayloadKey(semesterId, feature, entityId), payload]
			]);
		try {
			const known = (await this.store.get<number>(lksSeqKey(semesterId, feature, entityId))) ?? 0;
			const updated = ok(await this.table.casUpdate(userId, semesterId, feature, entityId, mine, known, this.deviceId));
			if (updated) {
				await remember(updated.sequence, mine);
				await this.markSent(ref);
				return { accepted: true, serverSequence: updated.sequence };
			}
			if (known === 0) {
				const inserted = ok(await this.table.insertIfNew(userId, semesterId, feature, entityId, mine, this.deviceId));
				if (inserted) {
					await remember(inserted.sequence, mine);
					await this.markSent(ref);
					return { accepted: true, serverSequence: inserted.sequence };
				}
			}
			const row = ok(await this.table.getRow(userId, semesterId, feature, entityId));
			const serverSequence = row?.sequence ?? 0;
			// A row this device cannot take counts as absent: the device's record goes over it.
			if (row && unusable(row)) {
				console.warn('[Sync:Polling] a server row this device cannot take is replaced', row);
				const written = ok(await this.table.casUpdate(userId, semesterId, feature, entityId, mine, serverSequence, this.deviceId));
				if (written) {
					await remember(written.sequence, mine);
					await this.markSent(ref);
					return { accepted: true, serverSequence: written.sequence };
				}
			}
			const theirs = (row?.payload ?? null) as JsonRecord | null;
			const base = await this.store.get<JsonRecord>(lksPayloadKey(semesterId, feature, entityId));
			const { merged, userConflicts } = threeWayMerge({ feature, semesterId, entityId, base, mine, theirs });
			const conflict = syncConflict({ entityId, feature, semesterId, localPayload: mine, serverPayload: theirs, lastKnownSequence: known, serverSequence });
			if (userConflicts.length > 0) await appendConflict(this.store, conflict);
			if (merged !== null) {
				const written = ok(await this.table.casUpdate(userId, semesterId, feature, entityId, merged, serverSequence, this.deviceId));
				if (written) {
					await remember(written.sequence, merged);
					await this.markSent(ref);
					this.applyMerged(ref, merged, written.sequence);
					return { accepted: true, serverSequence: written.sequence };
				}
			}
			await this.markSent(ref);
			return { accepted: false, serverSequence, conflict };
		} catch (error) {
			console.warn('[Sync:Polling] push error', error);
			if (!(error instanceof RequestFailed)) return { accepted: false, serverSequence: 0 };
			await this.bookkeeping
				.record({ ...ref, deleted: mine === null })
				.catch((failure) => console.warn('[Sync:Polling] outbox not stored', failure));
			this.trouble?.(error.message);
			return { accepted: false, serverSequence: 0, failed: true };
		}
	}

	/**
	 * The merged record goes to the local data too, without an event, so that fields taken from
	 * the server are not pushed back with their local values later. Not awaited: a push from the
	 * change-bus queue would otherwise wait for an apply queued behind it.
	 */
	private applyMerged(ref: EntityRef, merged: JsonRecord, sequence: number): void {
		const handler = this._remoteHandler;
		if (!handler) return;
		const event: RemoteEvent = {
			...ref,
			action: 'updated',
			payload: merged,
			deviceId: this.deviceId,
			origin: 'remote',
			timestamp: Date.now(),
			sequence
		};
		handler([event]).catch((error) => console.warn('[Sync:Polling] merged record not applied', error));
	}

	/** Records never synced, in one request; answers the ids that the server already held. */
	async insertNew(semesterId: string, feature: EntityFeature, entries: BulkEntry[]): Promise<string[]> {
		const userId = this._userId;
		if (!userId || entries.length === 0) return [];
		const { value, failure } = await this.table.bulkInsertIfNew(userId, semesterId, feature, entries, this.deviceId);
		if (failure) {
			// Nothing was inserted: each entry waits in the outbox rather than failing once more on its own.
			await this.bookkeeping.recordAll(entries.map(({ entityId }) => ({ semesterId, feature, entityId, deleted: false })));
			this.trouble?.(failure.message);
			return [];
		}
		// Kept as the merge base, so a later merge does not count every field as changed on both sides.
		const known: [string, unknown][] = [];
		const sent: EntityRef[] = [];
		for (const { entityId, payload } of entries) {
			const sequence = value.inserted.get(entityId);
			if (sequence === undefined) continue;
			known.push([lksSeqKey(semesterId, feature, entityId), sequence], [lksPayloadKey(semesterId, feature, entityId), payload]);
			sent.push({ semesterId, feature, entityId });
		}
		await this.store.saveMany(known);
		await this.bookkeeping.sent(sent);
		return value.alreadyExisted;
	}

	/** Sends the outbox's changes; throws when one still fails. */
	private async sendUnsent(): Promise<void> {
		const through = await replayOutbox({
			store: this.store,
			bookkeeping: this.bookkeeping,
			deviceId: this.deviceId,
			push: (event) => this.push(event),
			uploaded: this.uploaded
		});
		if (!through) throw new RequestFailed('changes wait to be sent');
	}

	private markSent(ref: EntityRef): Promise<void> {
		return this.bookkeeping.sent([ref]);
	}
}
