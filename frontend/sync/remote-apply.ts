// The remote apply: changes from the account's other devices, checked, merged with what changed
// here, written to the data root and the store file; and the choice of the active semester after.
import type { ChangeEvent, EntityFeature } from '../data/change-bus';
import type { WrittenList } from '../data/data-root.svelte';
import type { PersistStep } from '../data/persist-step';
import type { Pair, Semester } from '../data/records';
import { dataKey, ENTITY_FEATURES, STORE_KEY_CODES, type PersistentStore } from '../data/store';
import type { SyncedFeature } from './backend-client';
import { lksPayloadKey, lksSeqKey } from './bookkeeping-keys';
import { knownPayload, knownSequence } from './bookkeeping';
import { appendConflict, syncConflict, threeWayMerge, valuesEqual } from './merge';
import { mendedPayload, payloadProblem } from './payload-shape';
import type { PushResult, RemoteEvent } from './sync-adapter';

/** One collection of the active semester as the apply reads and patches it. */
interface AppliedCollection {
	toOne(id: string): unknown;
	fromOne(id: string, record: never): void;
	removeSilent(id: string): void;
}

/** What the apply uses of the data root: the in-queue forms, as the apply runs in the bus queue. */
export interface AppliedRoot {
	readonly activeId: string;
	readonly semestres: ReadonlyMap<string, Semester>;
	/** Whether the active semester's collections in memory hold anything. */
	readonly hasData: boolean;
	managerFor(feature: EntityFeature): AppliedCollection;
	toOne(id: string): Semester | null;
	fromOne(id: string, record: Semester): void;
	removeSilentInQueue(id: string): Promise<void>;
	selectInQueue(id: string, written?: WrittenList): Promise<void>;
	ensureActiveInQueue(id?: string, written?: WrittenList): Promise<void>;
	reloadCurrentSemesterInQueue(written?: WrittenList): Promise<void>;
}

export interface RemoteApplyContext {
	root: AppliedRoot;
	store: PersistentStore;
	persist: PersistStep;
	deviceId: string;
	/** The tracked push of the engine. */
	push(event: ChangeEvent): Promise<PushResult>;
	/** The semesters whose row this device pushed to the account. */
	pushedSemesters(): ReadonlySet<string>;
}

type Fields = Record<string, unknown>;

/**
 * One stored list as a pull patches it: by id, in list order (a new record goes last, a changed
 * one keeps its place), so that each row finds its record at once rather than by a search of
 * the list. Duplicate ids collapse as the collections read them: the first place, the last record.
 */
type PatchedList = Map<string, unknown>;

/** A list a page of a pull wrote, and the number of that write. */
interface HeldList {
	records: PatchedList;
	write: number;
}

export class RemoteApply {
	/** A pull's semester rows were applied; the active semester is settled after its last page. */
	private activeUnsettled = false;
	/**
	 * The lists the pages of a pull wrote, until its last page: the next page patches them
	 * without reading them back, as long as nothing else wrote them meanwhile.
	 */
	private readonly held = new Map<string, HeldList>();

	constructor(private readonly ctx: RemoteApplyContext) {}

	/**
	 * One page of remote changes as one batch: each touched list is read and written once, and
	 * the applied rows' last known keys are stored together once their records are held here.
	 * A record that fails its check is skipped; one changed here since its last known payload is
	 * merged with the row, and the merged record applied and sent. A semester row changes which
	 * semester is active only once the pull's last page is written (unless none is active any
	 * more): a new device's first pull then switches to the account's semester, and draws it,
	 * once, with all of its records, rather than page by page while the rest is still to be stored.
	 */
	async apply(events: RemoteEvent[], final: boolean): Promise<void> {
		const { root, store } = this.ctx;
		const taken = events.filter((e) => e.origin === 'remote' && 'payload' in e && e.payload !== undefined);
		const known = await this.knownSequences(taken.filter((e) => e.sequence !== undefined));
		// Data key -> its records as patched here; null for a list to remove. Read, all at once, before
		// any record is applied: the collections then change in one run, not one view update per record.
		const touched = new Set<string>();
		for (const event of taken) {
			if (event.feature === 'semesters' || !ENTITY_FEATURES.includes(event.feature as EntityFeature)) continue;
			touched.add(dataKey(event.semesterId, event.feature as EntityFeature));
		}
		const lists = new Map<string, PatchedList | null>(
			await Promise.all(
				[...touched].map(
					async (key) => [key, this.takeHeld(key) ?? new Map((await store.get<Pair<unknown>[]>(key)) ?? [])] as const
				)
			)
		);
		const changed = new Set<string>();
		const listOf = (key: string): PatchedList => {
			let list = lists.get(key) ?? null;
			if (list === null) {
				// Removed with its semester earlier in this batch.
				list = new Map();
				lists.set(key, list);
			}
			return list;
		};
		let semesterChanged = false;
		const applied: RemoteEvent[] = [];
		const merges: ChangeEvent[] = [];
		for (const event of taken) {
			// A row older than what this device knows of the entity now (a push answered meanwhile).
			const knownSeq = known.get(lksSeqKey(event.semesterId, event.feature, event.entityId)) ?? 0;
			if (event.sequence !== undefined && knownSeq > event.sequence) continue;
			let payload = event.payload;
			if (payload !== null) {
				payload = checkedPayload(event);
				if (payload === null) {
					console.warn('[SyncRouter] remote record skipped: it fails its check', event);
					continue;
				}
			}
			if (event.sequence !== undefined && knownSeq > 0 && event.sequence > knownSeq) {
				const local = this.localRecord(event, listOf);
				const merged = local === null ? null : await this.mergedOverLocal(event, local, payload, knownSeq);
				if (merged !== null) {
					payload = merged;
					merges.push({ ...event, origin: 'local', action: 'updated', payload: merged, deviceId: this.ctx.deviceId, timestamp: Date.now() });
				}
			}
			if (event.feature === 'semesters') {
				if (payload === null) {
					if (event.entityId === '') continue;
					await root.removeSilentInQueue(event.entityId);
					for (const feature of ENTITY_FEATURES) {
						lists.set(dataKey(event.entityId, feature), null);
						changed.add(dataKey(event.entityId, feature));
					}
				} else {
					root.fromOne(event.entityId, payload as Semester);
				}
				semesterChanged = true;
			} else {
				const feature = event.feature as EntityFeature;
				if (!ENTITY_FEATURES.includes(feature)) continue;
				const collection = root.managerFor(feature);
				const inMemory = event.semesterId === root.activeId || root.activeId === '';
				if (payload === null) {
					if (inMemory) collection.removeSilent(event.entityId);
				} else if (inMemory) {
					collection.fromOne(event.entityId, payload as never);
				}
				const key = dataKey(event.semesterId, feature);
				const list = listOf(key);
				if (payload !== null) list.set(event.entityId, payload);
				if (payload !== null || list.delete(event.entityId)) changed.add(key);
			}
			if (event.sequence !== undefined) applied.push(event);
		}
		// The lists, the registry and then the last known keys of the records they now hold, in one call.
		const writes: [string, unknown][] = [];
		for (const key of changed) {
			const list = lists.get(key);
			if (list === null || list === undefined) await store.remove(key);
			else writes.push([key, [...list]]);
		}
		if (semesterChanged) writes.push([STORE_KEY_CODES.semesters, [...root.semestres]]);
		writes.push(...applied.flatMap(lastKnownEntries));
		const write = await store.saveMany(writes);
		for (const key of changed) {
			const records = lists.get(key);
			if (records) this.held.set(key, { records, write });
		}
		// After the last page the lists the pull wrote are handed to a switch or reload, so that
		// it need not read them back; they are checked there as any stored list is.
		const held = new Map(this.held);
		if (final) this.held.clear();
		const written: WrittenList = (key) => {
			const list = held.get(key);
			return list && store.lastWriteOf(key) === list.write ? [...list.records] : null;
		};
		for (const merge of merges) {
			const result = await this.ctx.push(merge);
			if (!result.accepted && result.conflict) await appendConflict(store, result.conflict);
		}
		if (semesterChanged) this.activeUnsettled = true;
		// With no active semester left (deleted elsewhere) nothing may wait: edits would have nowhere to go.
		if (!this.activeUnsettled || (!final && root.activeId !== '')) return;
		this.activeUnsettled = false;
		const active = root.activeId;
		await this.repairActiveSemester(written);
		// The active collections took the records above, and a semester switched to was read
		// whole; otherwise the lists are taken again, as the pull wrote them or read back. The
		// user's edits made meanwhile are in memory, their events queued behind this apply.
		if (root.activeId === active) await root.reloadCurrentSemesterInQueue(written);
	}

	/** A list an earlier page wrote, taken out (patching it may fail half way); null once written by anyone else. */
	private takeHeld(key: string): PatchedList | null {
		const held = this.held.get(key);
		this.held.delete(key);
		return held && this.ctx.store.lastWriteOf(key) === held.write ? held.records : null;
	}

	/**
	 * After a complete pull: a new device's empty placeholder that the account's semesters
	 * arrived beside yields to them, also when the pull that brought them was cut short.
	 */
	async yieldPlaceholder(): Promise<void> {
		if (await this.activeIsPlaceholder()) await this.repairActiveSemester();
	}

	/** The record this device holds of a remote event's entity: in memory for the active semester, else stored. */
	private localRecord(event: RemoteEvent, listOf: (key: string) => PatchedList): unknown {
		const { root } = this.ctx;
		if (event.feature === 'semesters') return root.toOne(event.entityId);
		const feature = event.feature as EntityFeature;
		if (!ENTITY_FEATURES.includes(feature)) return null;
		if (event.semesterId === root.activeId) return root.managerFor(feature).toOne(event.entityId);
		return listOf(dataKey(event.semesterId, feature)).get(event.entityId) ?? null;
	}

	/**
	 * The three-way merge of a pulled row over a record changed here since its last known
	 * payload; null when the record is as last synced, or when the merge leaves nothing to write
	 * (a deletion against an edit: the row is applied). Field conflicts are logged as a push logs them.
	 */
	private async mergedOverLocal(event: RemoteEvent, local: unknown, theirs: unknown, knownSeq: number): Promise<unknown> {
		const { semesterId, entityId } = event;
		const feature = event.feature as SyncedFeature;
		const base = await knownPayload(this.ctx.store, semesterId, feature, entityId);
		if (base === null || valuesEqual(local, base)) return null;
		const { merged, userConflicts } = threeWayMerge({
			feature,
			semesterId,
			entityId,
			base: base as Fields,
			mine: local as Fields,
			theirs: theirs as Fields | null
		});
		if (userConflicts.length > 0) {
			await appendConflict(
				this.ctx.store,
				syncConflict({ entityId, feature, semesterId, localPayload: local, serverPayload: theirs, lastKnownSequence: knownSeq, serverSequence: event.sequence ?? 0 })
			);
		}
		return merged === null || valuesEqual(merged, theirs) ? null : merged;
	}

	/** The last known sequences of those entities, by their keys. */
	private async knownSequences(events: RemoteEvent[]): Promise<Map<string, number>> {
		const known = new Map<string, number>();
		for (const event of events) {
			const key = lksSeqKey(event.semesterId, event.feature, event.entityId);
			if (!known.has(key)) known.set(key, await knownSequence(this.ctx.store, event.semesterId, event.feature, event.entityId));
		}
		return known;
	}

	/** The active semester is a new device's empty placeholder beside other semesters. */
	private async activeIsPlaceholder(): Promise<boolean> {
		const { root, store } = this.ctx;
		const active = root.activeId;
		return (
			active !== '' &&
			!this.ctx.pushedSemesters().has(active) &&
			// One the account holds (received, or pushed before a sign-out) is no placeholder.
			(await knownSequence(store, active, 'semesters', active)) === 0 &&
			root.semestres.size > 1 &&
			// An edit whose save is still queued behind this apply is in memory only.
			!root.hasData &&
			!(await this.ctx.persist.semesterHasContent(active))
		);
	}

	private async repairActiveSemester(written?: WrittenList): Promise<void> {
		const { root, persist } = this.ctx;
		const active = root.activeId;
		const dropPlaceholder = await this.activeIsPlaceholder();
		// A stable sort: equal names keep their registry order.
		const firstByName = () => [...root.semestres].sort(([, a], [, b]) => a.name.localeCompare(b.name))[0][0];
		if (dropPlaceholder) {
			await root.removeSilentInQueue(active);
			await root.selectInQueue(firstByName(), written);
		} else if (active === '' && root.semestres.size > 1) {
			// The active semester was deleted elsewhere.
			await root.ensureActiveInQueue(firstByName(), written);
		} else {
			await root.ensureActiveInQueue(undefined, written);
		}
		await persist.persistActiveSem();
		await persist.persistSemesterList();
	}
}

/** A remote record as this device stores it, or null when it fails its check. */
function checkedPayload(event: RemoteEvent): unknown {
	const feature = event.feature as SyncedFeature;
	if (payloadProblem(feature, event.payload) !== null) return null;
	return mendedPayload(feature, event.entityId, event.payload as Fields);
}

/** A row now held here: its sequence and payload become the last known, the merge base. */
const lastKnownEntries = (event: RemoteEvent): [string, unknown][] => [
	[lksSeqKey(event.semesterId, event.feature, event.entityId), event.sequence],
	[lksPayloadKey(event.semesterId, event.feature, event.entityId), event.payload]
];
