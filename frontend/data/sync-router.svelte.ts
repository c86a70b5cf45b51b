import { FEATURE_CONFIG, type ChangeBus, type ChangeEvent, type EntityFeature } from './change-bus';
import type { Pair, Semester } from './records';
import { dataKey, ENTITY_FEATURES, STORE_KEY_CODES, type PersistentStore } from './store';
import { connectivityMonitor, type ConnectivityMonitor } from '../sync/connectivity.svelte';
import { appendConflict } from '../sync/merge';
import { NoopSyncAdapter, type PushResult, type SyncAdapter } from '../sync/sync-adapter';

export const ERROR_MESSAGE_MS = 5000;

/** The sync engine's state as the account cards show it. */
export type SyncStatus = 'disconnected' | 'offline' | 'connecting' | 'syncing' | 'idle' | 'error';

/** Sends one persisted change to the backend. */
export type PushStep = (event: ChangeEvent) => Promise<void>;

const messageOf = (error: unknown) => (error instanceof Error && error.message ? error.message : String(error));

/** What the router reads of the data root: the active semester, the registry and the lists to write. */
export interface SyncRouterRoot {
	readonly activeId: string;
	readonly semestres: ReadonlyMap<string, Semester>;
	readonly preferences: { toSerial(): unknown };
	managerFor(feature: EntityFeature): { toSerial(): unknown; toOne(id: string): unknown };
	toOne(id: string): Semester | null;
}

/**
 * The change bus's subscriber: persists every change to the store file, then hands
 * synced features to the push step.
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
	private pushStep: PushStep = (event) => this.pushLocalChange(event);

	constructor(
		private readonly root: SyncRouterRoot,
		private readonly bus: ChangeBus,
		private readonly store: PersistentStore,
		private readonly connectivity: ConnectivityMonitor = connectivityMonitor
	) {}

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
		this.removeRemote = this.adapter.onRemoteChanges((events) => this._handleRemoteEvents(events));
		this.adapter.connect().catch((error) => console.warn('[SyncRouter] connect error', error));
		this.bus.subscribeAll((event) => this.onLocalChange(event));
	}

	/** Replaces the push step; tests watch pushes with it. Null restores the engine's own. */
	setPushStep(step: PushStep | null): void {
		this.pushStep = step ?? ((event) => this.pushLocalChange(event));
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
				if (this.status === 'error') this.setStatusValue(this.adapter.id === 'noop' ? 'disconnected' : 'idle');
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
		if (this.inFlight === 0) this.setStatusValue(this.lastErrorMessage !== null ? 'error' : 'idle');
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
		this.adapter.connect().then(
			() => this._setStatus('idle'),
			(error) => this._setStatus('error', messageOf(error))
		);
	}

	async setAdapter(adapter: SyncAdapter): Promise<void> {
		await this.init();
		if (adapter.id === this.adapter.id) return;
		if (this.adapter.id !== 'noop') this.adapter.disconnect();
		this.removeRemote?.();
		this.removeRemote = null;
		this.adapter = adapter;
		this._setStatus(adapter.id === 'noop' ? 'disconnected' : 'connecting');
		try {
			this.removeRemote = adapter.onRemoteChanges((events) => this._handleRemoteEvents(events));
			await adapter.connect();
			await this._pushLocalState();
			this._setStatus(this.inFlight > 0 ? 'syncing' : 'idle');
		} catch (error) {
			console.warn('[SyncRouter] setAdapter error', error);
			this._setStatus('error', messageOf(error));
		}
	}

	async onLocalChange(event: ChangeEvent): Promise<void> {
		const config = FEATURE_CONFIG[event.feature];
		if (!config?.persist) return;
		await this.persistLocalChange(event);
		if (!config.sync) return;
		if (event.feature === 'semesters' && event.action === 'created' && !(await this._semesterHasRealContent(event.entityId))) return;
		await this.pushStep(event);
	}

	async pushLocalChange(event: ChangeEvent): Promise<void> {
		if (event.feature === 'semesters') {
			const id = event.entityId;
			if (event.action === 'deleted' && !this._pushedSemesters.has(id)) return;
			const payload = event.action === 'deleted' ? null : this.root.toOne(id);
			if (payload === null && event.action !== 'deleted') return;
			const result = await this._trackedPush({ ...event, semesterId: id, payload });
			if (result.accepted) await this.markPushed(id);
			else if (result.conflict) await appendConflict(this.store, result.conflict);
			return;
		}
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
		const payload = event.action === 'deleted' ? null : this.root.managerFor(event.feature as EntityFeature).toOne(event.entityId);
		if (payload === null && event.action !== 'deleted') return;
		const result = await this._trackedPush({ ...event, payload });
		if (!result.accepted && result.conflict) await appendConflict(this.store, result.conflict);
	}

	private async markPushed(semesterId: string): Promise<void> {
		this._pushedSemesters.add(semesterId);
		await this.store.save(STORE_KEY_CODES.pushed, [...this._pushedSemesters]);
	}

	/** Applies changes pulled from the account's other devices. */
	async _handleRemoteEvents(events: ChangeEvent[]): Promise<void> {
		void events;
	}

	/** Uploads what this device holds that the account does not; nothing without a user. */
	async _pushLocalState(): Promise<void> {}

	async persistLocalChange(event: ChangeEvent): Promise<void> {
		if (event.feature === 'semesters') return this._persistSemesters(event);
		if (event.feature === 'preferences') return this._persistFeature('preferences');
		// Only the event's own semester may be written, and only while it is the one in memory:
		// records of a semester being switched away from or removed never land under other keys.
		if (event.semesterId === '' || event.semesterId !== this.root.activeId) return;
		if (this.bus.hasLaterQueued(event)) return;
		return this._persistFeature(event.feature);
	}

	async _persistFeature(feature: EntityFeature | 'preferences'): Promise<void> {
		if (feature === 'preferences') {
			return this.store.save(STORE_KEY_CODES.preferences, this.root.preferences.toSerial());
		}
		await this.store.save(dataKey(this.root.activeId, feature), this.root.managerFor(feature).toSerial());
	}

	/** Writes everything in memory; used after the developer tools replace all data. */
	async persistAll(): Promise<void> {
		await this._persistFeature('preferences');
		if (this.root.activeId !== '') {
			for (const feature of ENTITY_FEATURES) await this._persistFeature(feature);
		}
		await this._persistActiveSem();
		await this._persistSemesterList();
	}

	_persistActiveSem(): Promise<void> {
		return this.store.save(STORE_KEY_CODES.active, this.root.activeId);
	}

	_persistSemesterList(): Promise<void> {
		return this.store.save(STORE_KEY_CODES.semesters, [...this.root.semestres]);
	}

	async _persistSemesters(event: ChangeEvent): Promise<void> {
		await this._persistActiveSem();
		await this._persistSemesterList();
		if (event.action === 'deleted' && event.entityId) await this._removeOrphanSemesters([event.entityId]);
	}

	async _removeOrphanSemesters(ids: string[], keep: string[] = []): Promise<void> {
		for (const id of ids) {
			if (keep.includes(id)) continue;
			for (const feature of ENTITY_FEATURES) await this.store.remove(dataKey(id, feature));
		}
	}

	/** Patches one pair of a semester's stored list, for changes arriving from elsewhere. */
	async _persistDirect(
		feature: EntityFeature | 'preferences',
		semesterId: string,
		entityId: string,
		record: unknown
	): Promise<void> {
		if (feature === 'preferences') return;
		const key = dataKey(semesterId, feature);
		const pairs = (await this.store.get<Pair<unknown>[]>(key)) ?? [];
		const index = pairs.findIndex(([id]) => id === entityId);
		if (record === null) {
			if (index < 0) return;
			pairs.splice(index, 1);
		} else if (index >= 0) {
			pairs[index] = [entityId, record];
		} else {
			pairs.push([entityId, record]);
		}
		await this.store.save(key, pairs);
	}

	async _semesterHasRealContent(semesterId: string): Promise<boolean> {
		for (const feature of ENTITY_FEATURES) {
			const list = await this.store.get<unknown[]>(dataKey(semesterId, feature));
			if (Array.isArray(list) && list.length > 0) return true;
		}
		return false;
	}
}
