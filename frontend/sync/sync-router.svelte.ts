import { FEATURE_CONFIG, type ChangeBus, type ChangeEvent, type EntityFeature } from '../data/change-bus';
import type { RecordKey } from '../data/data-root.svelte';
import { nextTask } from '../data/next-task';
import { PersistStep } from '../data/persist-step';
import type { Semester } from '../data/records';
import { STORE_KEY_CODES, type PersistentStore } from '../data/store';
import type { SyncedFeature } from './backend-client';
import { lksPayloadKey, lksSeqKey, type EntityRef } from './bookkeeping-keys';
import { knownPayload, knownSequence, SyncBookkeeping } from './bookkeeping';
import { connectivityMonitor, type ConnectivityMonitor } from './connectivity.svelte';
import { uploadLocalState } from './initial-upload';
import { appendConflict, valuesEqual } from './merge';
import { RemoteApply, type AppliedRoot } from './remote-apply';
import { NoopSyncAdapter, type PushResult, type RemoteEvent, type SyncAdapter } from './sync-adapter';

export const ERROR_MESSAGE_MS = 5000;

/** The sync engine's state as the account cards show it. */
export type SyncStatus = 'disconnected' | 'offline' | 'connecting' | 'syncing' | 'idle' | 'error';

/** Sends one persisted change to the backend. */
export type PushStep = (event: ChangeEvent) => Promise<void>;

/** Records of a long batch handled between two chances for the page to draw. */
const BATCH_SLICE = 200;

/** `step` for each item in order, with a task of its own after each slice: a long batch never holds the page. */
async function inSlices<T>(items: readonly T[], step: (item: T) => Promise<void>): Promise<void> {
	for (let i = 0; i < items.length; i++) {
		if (i > 0 && i % BATCH_SLICE === 0) await nextTask();
		await step(items[i]);
	}
}

const messageOf = (error: unknown) => (error instanceof Error && error.message ? error.message : String(error));

/**
 * What the router uses of the data root: what the persist step and the remote apply use, and
 * when the data have loaded.
 */
export interface SyncRouterRoot extends AppliedRoot {
	readonly preferences: { toSerial(): unknown };
	managerFor(feature: EntityFeature): ReturnType<AppliedRoot['managerFor']> & { toSerial(): unknown };
	/** Resolves once the store file's data are in memory, a previous version's decided. */
	whenLoaded(): Promise<void>;
}

/**
 * The change bus's subscriber: has the data layer's persist step write every change to the
 * store file, then hands synced features to the push step; runs the remote apply and the
 * initial upload in the bus queue, and holds the status the account cards show.
 */
export class SyncRouter {
	/** Observable; "disconnected" until cloud sync runs. */
	status = $state<SyncStatus>('disconnected');
	/** Observable; when the latest push answer arrived (ms since the epoch), in memory only. */
	lastSyncAt = $state<number | null>(null);
	/** Observable; the message of the current "error". */
	lastErrorMessage = $state<string | null>(null);
	adapter = $state<SyncAdapter>(new NoopSyncAdapter());
	_pushedSemesters = new Set<string>();
	private inFlight = 0;
	private errorTimer: ReturnType<typeof setTimeout> | null = null;
	private started: Promise<void> | null = null;
	private removeRemote: (() => void) | null = null;
	private removeTrouble: (() => void) | null = null;
	private removeCaughtUp: (() => void) | null = null;
	private pushStep: PushStep = (event) => this.pushLocalChange(event);
	/** False while a test's push step stands in: a batch then goes through it one record at a time. */
	private ownPushStep = true;
	/** The outbox and the accounts set aside; the signed-in adapter shares it. */
	readonly bookkeeping: SyncBookkeeping;
	/** The data layer's persist step, run for every change before its push. */
	readonly persist: PersistStep;
	private readonly remoteApply: RemoteApply;

	constructor(
		private readonly root: SyncRouterRoot,
		private readonly bus: ChangeBus,
		private readonly store: PersistentStore,
		private readonly connectivity: ConnectivityMonitor = connectivityMonitor
	) {
		this.bookkeeping = new SyncBookkeeping(store);
		this.persist = new PersistStep(root, bus, store);
		this.remoteApply = new RemoteApply({
			root,
			store,
			persist: this.persist,
			deviceId: bus.deviceId,
			push: (event) => this._trackedPush(event),
			pushedSemesters: () => this._pushedSemesters
		});
	}

	/** Runs once; an adapter switch waits for it. */
	init(): Promise<void> {
		this.started ??= this.start();
		return this.started;
	}

	private async start(): Promise<void> {
		const pushed = await this.store.get<string[]>(STORE_KEY_CODES.pushed);
		if (Array.isArray(pushed)) this._pushedSemesters = new Set(pushed);
		this.setStatusValue('disconnected');
		this.connectivity.subscribe((online) => this.onConnectivity(online));
		this.listenTo(this.adapter);
		this.adapter.connect().catch((error) => console.warn('[SyncRouter] connect error', error));
		this.bus.subscribeAll((event) => this.onLocalChange(event));
	}

	/** Replaces the push step; tests watch pushes with it. Null restores the engine's own. */
	setPushStep(step: PushStep | null): void {
		this.pushStep = step ?? ((event) => this.pushLocalChange(event));
		this.ownPushStep = step === null;
	}

	/** The status as set; while the device is offline it stays "offline". */
	private setStatusValue(status: SyncStatus): void {
		this.status = this.connectivity.online ? status : 'offline';
	}

	_setStatus(status: SyncStatus, message?: string): void {
		this.setStatusValue(status);
		if (status === 'error') {
			if (!message) return;
			this.lastErrorMessage = message;
			this.clearErrorTimer();
			this.errorTimer = setTimeout(() => {
				this.errorTimer = null;
				this.lastErrorMessage = null;
				// Changes that wait to be sent, or a poll that keeps failing, keep the error.
				if (this.status === 'error' && !this.adapter.failing) {
					this.setStatusValue(this.adapter.id === 'noop' ? 'disconnected' : this.restingStatus());
				}
			}, ERROR_MESSAGE_MS);
			return;
		}
		this.lastErrorMessage = null;
		this.clearErrorTimer();
	}

	private clearErrorTimer(): void {
		if (this.errorTimer !== null) clearTimeout(this.errorTimer);
		this.errorTimer = null;
	}

	private beginWork(): void {
		this.inFlight += 1;
		if (this.inFlight === 1) this.setStatusValue('syncing');
	}

	private endWork(): void {
		this.inFlight -= 1;
		if (this.inFlight === 0) this.setStatusValue(this.restingStatus());
	}

	/**
	 * The status with no push under way: "idle" ("Sincronizado") only once a cloud adapter has
	 * caught up and uploaded for its connection and nothing waits to be sent.
	 */
	private restingStatus(): SyncStatus {
		if (this.lastErrorMessage !== null || this.adapter.failing) return 'error';
		if (this.adapter.synced === false) return this.adapter.connected ? 'syncing' : 'disconnected';
		return 'idle';
	}

	private listenTo(adapter: SyncAdapter): void {
		this.removeRemote = adapter.onRemoteChanges((events, final) => this._handleRemoteEvents(events, final));
		this.removeTrouble = adapter.onTrouble?.((message) => this.onTrouble(message)) ?? null;
		// In the change-bus queue, so that no apply or local change crosses it half done.
		this.removeCaughtUp = adapter.onCaughtUp?.(() => this.bus.run(() => this._pushLocalState())) ?? null;
	}

	private stopListening(): void {
		this.removeRemote?.();
		this.removeTrouble?.();
		this.removeCaughtUp?.();
		this.removeRemote = null;
		this.removeTrouble = null;
		this.removeCaughtUp = null;
	}

	/** A failed poll or request shows as "error"; one that went through ends an error it caused. */
	private onTrouble(message: string | null): void {
		if (message !== null) {
			this._setStatus('error', message);
			return;
		}
		if ((this.status === 'error' || this.status === 'syncing') && this.inFlight === 0 && !this.adapter.failing) {
			this.lastErrorMessage = null;
			this.clearErrorTimer();
			this.setStatusValue(this.restingStatus());
		}
	}

	/** After a change of account: the semesters pushed are those of the account now signed in. */
	async readPushedSemesters(): Promise<void> {
		const pushed = await this.store.get<string[]>(STORE_KEY_CODES.pushed);
		this._pushedSemesters = new Set(Array.isArray(pushed) ? pushed : []);
	}

	async _trackedPush(event: ChangeEvent): Promise<PushResult> {
		this.beginWork();
		try {
			const result = await this.adapter.push(event);
			if (!result.failed) this.lastSyncAt = Date.now();
			return result;
		} finally {
			this.endWork();
		}
	}

	private onConnectivity(online: boolean): void {
		if (!online) {
			this.status = 'offline';
			return;
		}
		if (this.status !== 'offline') return;
		if (this.adapter.id === 'noop') {
			this.setStatusValue('disconnected');
			return;
		}
		this.setStatusValue('connecting');
		const adapter = this.adapter;
		// The connection's first complete pull runs the initial upload, as at sign-in.
		this.root.whenLoaded().then(() => (this.adapter === adapter ? adapter.connect() : undefined)).then(
			() => this.setStatusValue(this.inFlight > 0 ? 'syncing' : this.restingStatus()),
			(error) => this._setStatus('error', messageOf(error))
		);
	}

	async setAdapter(adapter: SyncAdapter): Promise<void> {
		await this.init();
		// Nothing is pulled, applied or sent before the data are in memory: an upload against a
		// registry still empty would read every record as missing.
		await this.root.whenLoaded();
		if (adapter.id === this.adapter.id) return;
		if (this.adapter.id !== 'noop') this.adapter.disconnect();
		this.stopListening();
		this.adapter = adapter;
		this._setStatus(adapter.id === 'noop' ? 'disconnected' : 'connecting');
		try {
			this.listenTo(adapter);
			performance.mark('sync-adapter-set');
			// The first poll, its apply and then the initial upload end inside connect: a new
			// device's empty placeholder yields to the account's semesters.
			await adapter.connect();
			this.setStatusValue(this.inFlight > 0 ? 'syncing' : this.restingStatus());
		} catch (error) {
			console.warn('[SyncRouter] setAdapter error', error);
			this._setStatus('error', messageOf(error));
		}
	}

	async onLocalChange(event: ChangeEvent): Promise<void> {
		const config = FEATURE_CONFIG[event.feature];
		if (!config?.persist) return;
		const batch = this.bus.batchOf(event);
		// A batch is handled whole at its first event: the list in memory already holds every record.
		if (batch && batch[0] !== event) return;
		await this.persist.persist(event);
		if (!config.sync) return;
		if (event.feature === 'semesters' && event.action === 'created' && !(await this.persist.semesterHasContent(event.entityId))) return;
		if (batch) await this.pushBatch(batch);
		else await this.pushStep(event);
	}

	/**
	 * Sends a batch of new records in one bulk insert where the adapter has one; records the
	 * server already held, and every record without a bulk insert, go one by one.
	 */
	private async pushBatch(events: readonly ChangeEvent[]): Promise<void> {
		const [first] = events;
		const adapter = this.adapter;
		const bulk =
			this.ownPushStep &&
			first.action === 'created' &&
			first.feature !== 'semesters' &&
			this.canSend &&
			adapter.userId &&
			adapter.insertNew &&
			!(await this.bookkeeping.elsewhere({ semesterId: first.semesterId, feature: first.feature as SyncedFeature, entityId: first.entityId }));
		if (!bulk) {
			await inSlices(events, (event) => this.pushStep(event));
			return;
		}
		const feature = first.feature as EntityFeature;
		const semesterId = first.semesterId;
		await this.pushSemesterFirst(first);
		const manager = this.root.managerFor(feature);
		const fresh: { entityId: string; payload: unknown }[] = [];
		const oneByOne: ChangeEvent[] = [];
		await inSlices(events, async (event) => {
			const payload = manager.toOne(event.entityId);
			if (payload === null) return;
			if ((await this.knownSequence(semesterId, feature, event.entityId)) === 0) fresh.push({ entityId: event.entityId, payload });
			else oneByOne.push(event);
		});
		this.beginWork();
		let existed: string[];
		try {
			existed = await adapter.insertNew!(semesterId, feature, fresh);
		} finally {
			this.endWork();
		}
		const existing = new Set(existed);
		for (const event of events) if (existing.has(event.entityId)) oneByOne.push(event);
		await inSlices(oneByOne, (event) => this.pushLocalChange(event));
	}

	/** The adapter can send now; otherwise a change waits in the outbox. */
	private get canSend(): boolean {
		return this.adapter.id !== 'noop' && this.adapter.connected;
	}

	/**
	 * A change that cannot reach the account now: one of a record the account holds waits in the
	 * outbox; one never synced goes with the next initial upload, and its deletion needs nothing.
	 * A record synced with another account that signed in here waits in that account's outbox.
	 * Answers whether the change is handled so (not to be sent now).
	 */
	private async held(event: ChangeEvent): Promise<boolean> {
		const ref: EntityRef = {
			semesterId: event.feature === 'semesters' ? event.entityId : event.semesterId,
			feature: event.feature as SyncedFeature,
			entityId: event.entityId
		};
		const entry = { ...ref, deleted: event.action === 'deleted' };
		const elsewhere = await this.bookkeeping.elsewhere(ref);
		if (elsewhere) {
			if (elsewhere.record) await this.bookkeeping.recordFor(elsewhere.userId, entry);
			return true;
		}
		if (this.canSend) return false;
		if ((await this.knownSequence(ref.semesterId, ref.feature, ref.entityId)) > 0) await this.bookkeeping.record(entry);
		return true;
	}

	async pushLocalChange(event: ChangeEvent): Promise<void> {
		if (await this.held(event)) return;
		if (event.feature === 'semesters') {
			const id = event.entityId;
			if (event.action === 'deleted' && !this._pushedSemesters.has(id)) return;
			const payload = event.action === 'deleted' ? null : this.root.toOne(id);
			if (payload === null && event.action !== 'deleted') return;
			// A selection announces its semester too: a row as last synced has nothing to send.
			if (payload !== null && (await this.semesterAsSynced(id, payload))) return;
			const result = await this._trackedPush({ ...event, semesterId: id, payload });
			if (result.accepted) await this.markPushed(id);
			else if (result.conflict) await appendConflict(this.store, result.conflict);
			return;
		}
		await this.pushSemesterFirst(event);
		const payload = event.action === 'deleted' ? null : this.root.managerFor(event.feature as EntityFeature).toOne(event.entityId);
		if (payload === null && event.action !== 'deleted') return;
		const result = await this._trackedPush({ ...event, payload });
		if (!result.accepted && result.conflict) await appendConflict(this.store, result.conflict);
	}

	private async semesterAsSynced(id: string, semester: Semester): Promise<boolean> {
		return (await this.knownSequence(id, 'semesters', id)) > 0 && valuesEqual(semester, await knownPayload(this.store, id, 'semesters', id));
	}

	/** A record's semester row goes to the server before the record's first change. */
	private async pushSemesterFirst(event: ChangeEvent): Promise<void> {
		const semesterId = event.semesterId;
		if (semesterId !== '' && !this._pushedSemesters.has(semesterId)) {
			const semester = this.root.toOne(semesterId);
			if (semester) {
				const result = await this._trackedPush({
					semesterId,
					entityId: semesterId,
					feature: 'semesters',
					action: 'created',
					payload: semester,
					deviceId: event.deviceId,
					origin: 'local',
					timestamp: Date.now()
				});
				if (result.accepted) await this.markPushed(semesterId);
			}
		}
	}

	private async markPushed(semesterId: string): Promise<void> {
		this._pushedSemesters.add(semesterId);
		await this.store.save(STORE_KEY_CODES.pushed, [...this._pushedSemesters]);
	}

	/**
	 * Applies changes from the account's other devices, in the queue of local changes so that
	 * neither overwrites the other half done; resolves once applied. While more pages of the pull
	 * follow (`final` false), the active semester stays as it is.
	 */
	_handleRemoteEvents(events: RemoteEvent[], final = true): Promise<void> {
		return this.bus.run(() => this.remoteApply.apply(events, final));
	}

	/**
	 * Uploads what this device holds that the account lacks, after a connection's first
	 * complete pull, in the change-bus queue; first a new device's empty placeholder yields to
	 * the account's semesters, also after a first pull cut short (the program ended during it).
	 */
	async _pushLocalState(): Promise<void> {
		this.beginWork();
		try {
			if (!this.adapter.userId) return;
			await this.remoteApply.yieldPlaceholder();
			await uploadLocalState({
				semestres: this.root.semestres,
				store: this.store,
				bookkeeping: this.bookkeeping,
				adapter: this.adapter,
				deviceId: this.bus.deviceId,
				push: (event) => this._trackedPush(event),
				markPushed: (id) => this.markPushed(id)
			});
		} finally {
			this.endWork();
		}
	}

	private knownSequence(semesterId: string, feature: string, entityId: string): Promise<number> {
		return knownSequence(this.store, semesterId, feature, entityId);
	}

	/**
	 * Empties the store file. The adapter stops first and its running poll ends, so nothing of
	 * it (a watermark, a last known key) is written back after the clear; the page reload that
	 * follows connects again and pulls the account's data back.
	 */
	async clearLocalData(): Promise<void> {
		const adapter = this.adapter;
		if (adapter.stop) await adapter.stop();
		else if (adapter.id !== 'noop') adapter.disconnect();
		await this.bus.settled();
		await this.store.clearAll();
		this._pushedSemesters = new Set();
		await this.bookkeeping.reload();
	}

	/** Drops the last known keys of records the data root left out of the file unread. */
	async forgetSynced(records: readonly RecordKey[]): Promise<void> {
		for (const { semesterId, feature, entityId } of records) {
			await this.store.remove(lksSeqKey(semesterId, feature, entityId));
			await this.store.remove(lksPayloadKey(semesterId, feature, entityId));
		}
	}
}
