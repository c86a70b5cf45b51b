// The persist step: writes each change of the change bus to the store file, and the store
// routines that the data root, the remote apply and the developer tools share.
import type { ChangeBus, ChangeEvent, EntityFeature } from './change-bus';
import type { Pair, Semester } from './records';
import { dataKey, ENTITY_FEATURES, STORE_KEY_CODES, type PersistentStore } from './store';

/** What the persist step reads of the data root. */
export interface PersistedRoot {
	readonly activeId: string;
	readonly semestres: ReadonlyMap<string, Semester>;
	readonly preferences: { toSerial(): unknown };
	managerFor(feature: EntityFeature): { toSerial(): unknown };
}

export class PersistStep {
	constructor(
		private readonly root: PersistedRoot,
		private readonly bus: ChangeBus,
		private readonly store: PersistentStore
	) {}

	/** Writes one change: the whole current list it touched, never the event's own payload. */
	async persist(event: ChangeEvent): Promise<void> {
		if (event.feature === 'semesters') return this.persistSemesters(event);
		if (event.feature === 'preferences') return this.persistFeature('preferences');
		// A change made while no semester is active belongs to none: it cannot be stored or sent,
		// and failing here says so (the pages offer no way to add records then).
		if (event.semesterId === '') {
			throw new Error(`no semester is active: the ${event.feature} change of ${event.entityId} is not stored`);
		}
		// Only the event's own semester may be written, and only while it is the one in memory:
		// records of a semester being switched away from or removed never land under other keys.
		if (event.semesterId !== this.root.activeId) return;
		// A batch's first event writes for the whole batch, though the batch's own events wait behind it.
		if (!this.bus.batchOf(event) && this.bus.hasLaterQueued(event)) return;
		return this.persistFeature(event.feature);
	}

	async persistFeature(feature: EntityFeature | 'preferences'): Promise<void> {
		if (feature === 'preferences') {
			return this.store.save(STORE_KEY_CODES.preferences, this.root.preferences.toSerial());
		}
		await this.store.save(dataKey(this.root.activeId, feature), this.root.managerFor(feature).toSerial());
	}

	/** Writes everything in memory; used after the developer tools replace all data. */
	async persistAll(): Promise<void> {
		await this.persistFeature('preferences');
		if (this.root.activeId !== '') {
			for (const feature of ENTITY_FEATURES) await this.persistFeature(feature);
		}
		await this.persistActiveSem();
		await this.persistSemesterList();
	}

	persistActiveSem(): Promise<void> {
		return this.store.save(STORE_KEY_CODES.active, this.root.activeId);
	}

	persistSemesterList(): Promise<void> {
		return this.store.save(STORE_KEY_CODES.semesters, [...this.root.semestres]);
	}

	private async persistSemesters(event: ChangeEvent): Promise<void> {
		// Lists first: lists left behind without their semester would be taken back at the next start.
		if (event.action === 'deleted' && event.entityId) await this.removeSemesterLists([event.entityId]);
		await this.persistActiveSem();
		await this.persistSemesterList();
	}

	async removeSemesterLists(ids: string[], keep: string[] = []): Promise<void> {
		for (const id of ids) {
			if (keep.includes(id)) continue;
			for (const feature of ENTITY_FEATURES) await this.store.remove(dataKey(id, feature));
		}
	}

	/** Patches one pair of a semester's stored list, for changes arriving from elsewhere. */
	async patchStored(feature: EntityFeature | 'preferences', semesterId: string, entityId: string, record: unknown): Promise<void> {
		if (feature === 'preferences') return;
		const key = dataKey(semesterId, feature);
		const pairs = (await this.store.get<Pair<unknown>[]>(key)) ?? [];
		if (patchPairs(pairs, entityId, record)) await this.store.save(key, pairs);
	}

	/** Whether any of the semester's stored lists holds a record. */
	async semesterHasContent(semesterId: string): Promise<boolean> {
		for (const feature of ENTITY_FEATURES) {
			const list = await this.store.get<unknown[]>(dataKey(semesterId, feature));
			if (Array.isArray(list) && list.length > 0) return true;
		}
		return false;
	}
}

/** Puts (null: cuts) one pair of a stored list; answers whether the list changed. */
export function patchPairs(pairs: Pair<unknown>[], entityId: string, record: unknown): boolean {
	const index = pairs.findIndex(([id]) => id === entityId);
	if (record === null) {
		if (index < 0) return false;
		pairs.splice(index, 1);
	} else if (index >= 0) {
		pairs[index] = [entityId, record];
	} else {
		pairs.push([entityId, record]);
	}
	return true;
}
