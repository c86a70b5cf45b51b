import { FEATURE_CONFIG, type ChangeBus, type ChangeEvent, type EntityFeature } from './change-bus';
import type { Pair, Semester } from './records';
import { dataKey, ENTITY_FEATURES, STORE_KEY_CODES, type PersistentStore } from './store';

/** The sync engine's state as the account cards show it. */
export type SyncStatus = 'disconnected' | 'offline' | 'connecting' | 'syncing' | 'idle' | 'error';

/** Sends one persisted change to the backend; attached while a sync adapter exists. */
export type PushStep = (event: ChangeEvent) => Promise<void>;

/** What the router reads of the data root: the active semester, the registry and the lists to write. */
export interface SyncRouterRoot {
	readonly activeId: string;
	readonly semestres: ReadonlyMap<string, Semester>;
	readonly preferences: { toSerial(): unknown };
	managerFor(feature: EntityFeature): { toSerial(): unknown };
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
	private started = false;
	private pushStep: PushStep | null = null;

	constructor(
		private readonly root: SyncRouterRoot,
		private readonly bus: ChangeBus,
		private readonly store: PersistentStore
	) {}

	async init(): Promise<void> {
		if (this.started) return;
		this.started = true;
		this.bus.subscribeAll((event) => this.onLocalChange(event));
	}

	setPushStep(step: PushStep | null): void {
		this.pushStep = step;
	}

	async onLocalChange(event: ChangeEvent): Promise<void> {
		const config = FEATURE_CONFIG[event.feature];
		if (!config?.persist) return;
		await this.persistLocalChange(event);
		if (config.sync && this.pushStep) await this.pushStep(event);
	}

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
