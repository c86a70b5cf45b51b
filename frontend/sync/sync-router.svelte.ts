import { FEATURE_CONFIG, type ChangeBus, type ChangeEvent, type EntityFeature, type Feature } from '../data/change-bus';
import type { RecordKey } from '../data/data-root.svelte';
import type { Pair, Semester } from '../data/records';
import { dataKey, ENTITY_FEATURES, STORE_KEY_CODES, type PersistentStore } from '../data/store';
import type { SyncedFeature } from './backend-client';
import { lksPayloadKey, lksSeqKey, type EntityRef } from './bookkeeping-keys';
import { SyncBookkeeping } from './bookkeeping';
import { connectivityMonitor, type ConnectivityMonitor } from './connectivity.svelte';
import { appendConflict, syncConflict, threeWayMerge, valuesEqual } from './merge';
import { mendedPayload, payloadProblem } from './payload-shape';
import { NoopSyncAdapter, type PushResult, type RemoteEvent, type SyncAdapter } from './sync-adapter';

export const ERROR_MESSAGE_MS = 5000;

/** The sync engine's state as the account cards show it. */
export type SyncStatus = 'disconnected' | 'offline' | 'connecting' | 'syncing' | 'idle' | 'error';

/** Sends one persisted change to the backend. */
export type PushStep = (event: ChangeEvent) => Promise<void>;

const messageOf = (error: unknown) => (error instanceof Error && error.message ? error.message : String(error));

/** One collection of the active semester as the router reads and patches it. */
interface RouterCollection {
	toSerial(): unknown;
	toOne(id: string): unknown;
	fromOne(id: string, record: never): void;
	removeSilent(id: string): void;
}

/**
 * What the router uses of the data root: the active semester, the registry, the lists to write,
 * and the silent changes of the remote apply (the in-queue forms: the apply runs in the bus queue).
 */
export interface SyncRouterRoot {
	readonly activeId: string;
	readonly semestres: ReadonlyMap<string, Semester>;
	readonly preferences: { toSerial(): unknown };
	/** Whether the active semester's collections in memory hold anything. */
	readonly hasData: boolean;
	/** Resolves once the store file's data are in memory, a previous version's decided. */
	whenLoaded(): Promise<void>;
	managerFor(feature: EntityFeature): RouterCollection;
	toOne(id: string): Semester | null;
	fromOne(id: string, record: Semester): void;
	removeSilentInQueue(id: string): Promise<void>;
	selectInQueue(id: string): Promise<void>;
	ensureActiveInQueue(id?: string): Promise<void>;
	reloadCurrentSemesterInQueue(): Promise<void>;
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
	/** A pull's semester rows were applied; the active semester is settled after its last page. */
	private activeUnsettled = false;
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

	constructor(
		private readonly root: SyncRouterRoot,
		private readonly bus: ChangeBus,
		private readonly store: PersistentStore,
		private readonly connectivity: ConnectivityMonitor = connectivityMonitor
	) {
		this.bookkeeping = new SyncBookkeeping(store);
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
		await this.persistLocalChange(event);
		if (!config.sync) return;
		if (event.feature === 'semesters' && event.action === 'created' && !(await this._semesterHasRealContent(event.entityId))) return;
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
			for (const event of events) await this.pushStep(event);
			return;
		}
		const feature = first.feature as EntityFeature;
		const semesterId = first.semesterId;
		await this.pushSemesterFirst(first);
		const manager = this.root.managerFor(feature);
		const fresh: { entityId: string; payload: unknown }[] = [];
		const oneByOne: ChangeEvent[] = [];
		for (const event of events) {
			const payload = manager.toOne(event.entityId);
			if (payload === null) continue;
			if ((await this.knownSequence(semesterId, feature, event.entityId)) === 0) fresh.push({ entityId: event.entityId, payload });
			else oneByOne.push(event);
		}
		this.beginWork();
		let existed: string[];
		try {
			existed = await adapter.insertNew!(semesterId, feature, fresh);
		} finally {
			this.endWork();
		}
		const existing = new Set(existed);
		for (const event of events) if (existing.has(event.entityId)) oneByOne.push(event);
		for (const event of oneByOne) await this.pushLocalChange(event);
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
		return (await this.knownSequence(id, 'semesters', id)) > 0 && valuesEqual(semester, await this.knownPayload(id, 'semesters', id));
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
		return this.bus.run(() => this.applyRemote(events, final));
	}

	/**
	 * One page of remote changes as one batch: each touched list is read and written once, and
	 * the applied rows' last known keys are stored together once their records are held here.
	 * A semester row changes which semester is active only once the pull's last page is written
	 * (unless none is active any more): a new device's first pull then switches to the account's
	 * semester, and draws it, once, with all of its records, rather than page by page while the
	 * rest is still to be stored.
	 */
	private async applyRemote(events: RemoteEvent[], final: boolean): Promise<void> {
		const taken = events.filter((e) => e.origin === 'remote' && 'payload' in e && e.payload !== undefined);
		const known = await this.knownSequences(taken.filter((e) => e.sequence !== undefined));
		// Data key -> its pairs as patched here; null for a list to remove. Read, all at once, before
		// any record is applied: the collections then change in one run, not one view update per record.
		const touched = new Set<string>();
		for (const event of taken) {
			if (event.feature === 'semesters' || !ENTITY_FEATURES.includes(event.feature as EntityFeature)) continue;
			touched.add(dataKey(event.semesterId, event.feature as EntityFeature));
		}
		const lists = new Map<string, Pair<unknown>[] | null>(
			await Promise.all([...touched].map(async (key) => [key, (await this.store.get<Pair<unknown>[]>(key)) ?? []] as const))
		);
		const changed = new Set<string>();
		const listOf = (key: string): Pair<unknown>[] => {
			let list = lists.get(key) ?? null;
			if (list === null) {
				// Removed with its semester earlier in this batch.
				list = [];
				lists.set(key, list);
			}
			return list;
		};
		let semesterChanged = false;
		const applied: RemoteEvent[] = [];
		const merges: ChangeEvent[] = [];
		for (const event of taken) {
			// A row older than what this device knows of the entity now (a push answered meanwhile).
			const seqKey = lksSeqKey(event.semesterId, event.feature, event.entityId);
			const knownSequence = known.get(seqKey) ?? 0;
			if (event.sequence !== undefined && knownSequence > event.sequence) continue;
			let payload = event.payload;
			if (payload !== null) {
				payload = checkedPayload(event);
				if (payload === null) {
					console.warn('[SyncRouter] remote record skipped: it fails its check', event);
					continue;
				}
			}
			// A record changed here since the row it came from: merged with the newer row, and the result sent.
			if (event.sequence !== undefined && knownSequence > 0 && event.sequence > knownSequence) {
				const local = this.localRecord(event, listOf);
				const merged = local === null ? null : await this.mergedOverLocal(event, local, payload, knownSequence);
				if (merged !== null) {
					payload = merged;
					merges.push({ ...event, origin: 'local', action: 'updated', payload: merged, deviceId: this.bus.deviceId, timestamp: Date.now() });
				}
			}
			if (event.feature === 'semesters') {
				if (payload === null) {
					if (event.entityId === '') continue;
					await this.root.removeSilentInQueue(event.entityId);
					for (const feature of ENTITY_FEATURES) {
						lists.set(dataKey(event.entityId, feature), null);
						changed.add(dataKey(event.entityId, feature));
					}
				} else {
					this.root.fromOne(event.entityId, payload as Semester);
				}
				semesterChanged = true;
			} else {
				const feature = event.feature as EntityFeature;
				if (!ENTITY_FEATURES.includes(feature)) continue;
				const collection = this.root.managerFor(feature);
				const inMemory = event.semesterId === this.root.activeId || this.root.activeId === '';
				if (payload === null) {
					if (inMemory) collection.removeSilent(event.entityId);
				} else if (inMemory) {
					collection.fromOne(event.entityId, payload as never);
				}
				const key = dataKey(event.semesterId, feature);
				if (patchPairs(listOf(key), event.entityId, payload)) changed.add(key);
			}
			if (event.sequence !== undefined) applied.push(event);
		}
		// The lists, the registry and then the last known keys of the records they now hold, in one call.
		const writes: [string, unknown][] = [];
		for (const key of changed) {
			const list = lists.get(key);
			if (list === null || list === undefined) await this.store.remove(key);
			else writes.push([key, list]);
		}
		if (semesterChanged) writes.push([STORE_KEY_CODES.semesters, [...this.root.semestres]]);
		writes.push(...applied.flatMap(lastKnownEntries));
		await this.store.saveMany(writes);
		for (const merge of merges) {
			const result = await this._trackedPush(merge);
			if (!result.accepted && result.conflict) await appendConflict(this.store, result.conflict);
		}
		if (semesterChanged) this.activeUnsettled = true;
		// With no active semester left (deleted elsewhere) nothing may wait: edits would have nowhere to go.
		if (!this.activeUnsettled || (!final && this.root.activeId !== '')) return;
		this.activeUnsettled = false;
		const active = this.root.activeId;
		await this.repairActiveSemester();
		// The active collections took the records above, and a semester switched to was read
		// whole; otherwise the stored lists are read back. The user's edits made meanwhile are
		// in memory, their events queued behind this apply.
		if (this.root.activeId === active) await this.root.reloadCurrentSemesterInQueue();
	}

	/** The record this device holds of a remote event's entity: in memory for the active semester, else stored. */
	private localRecord(event: RemoteEvent, listOf: (key: string) => Pair<unknown>[]): unknown {
		if (event.feature === 'semesters') return this.root.toOne(event.entityId);
		const feature = event.feature as EntityFeature;
		if (!ENTITY_FEATURES.includes(feature)) return null;
		if (event.semesterId === this.root.activeId) return this.root.managerFor(feature).toOne(event.entityId);
		return listOf(dataKey(event.semesterId, feature)).find(([id]) => id === event.entityId)?.[1] ?? null;
	}

	/**
	 * The three-way merge of a pulled row over a record changed here since its last known
	 * payload; null when the record is as last synced, or when the merge leaves nothing to write
	 * (a deletion against an edit: the row is applied). Field conflicts are logged as a push logs them.
	 */
	private async mergedOverLocal(event: RemoteEvent, local: unknown, theirs: unknown, knownSequence: number): Promise<unknown> {
		const { semesterId, entityId } = event;
		const feature = event.feature as SyncedFeature;
		const base = await this.knownPayload(semesterId, feature, entityId);
		if (base === null || valuesEqual(local, base)) return null;
		type Fields = Record<string, unknown>;
		const { merged, userConflicts } = threeWayMerge({ feature, semesterId, entityId, base: base as Fields, mine: local as Fields, theirs: theirs as Fields | null });
		if (userConflicts.length > 0) {
			await appendConflict(
				this.store,
				syncConflict({ entityId, feature, semesterId, localPayload: local, serverPayload: theirs, lastKnownSequence: knownSequence, serverSequence: event.sequence ?? 0 })
			);
		}
		return merged === null || valuesEqual(merged, theirs) ? null : merged;
	}

	/** The last known sequences of those entities, by their keys. */
	private async knownSequences(events: RemoteEvent[]): Promise<Map<string, number>> {
		const known = new Map<string, number>();
		for (const event of events) {
			const key = lksSeqKey(event.semesterId, event.feature, event.entityId);
			if (!known.has(key)) known.set(key, (await this.store.get<number>(key)) ?? 0);
		}
		return known;
	}

	/** The active semester is a new device's empty placeholder beside other semesters. */
	private async activeIsPlaceholder(): Promise<boolean> {
		const active = this.root.activeId;
		return (
			active !== '' &&
			!this._pushedSemesters.has(active) &&
			// One the account holds (received, or pushed before a sign-out) is no placeholder.
			(await this.knownSequence(active, 'semesters', active)) === 0 &&
			this.root.semestres.size > 1 &&
			// An edit whose save is still queued behind this apply is in memory only.
			!this.root.hasData &&
			!(await this._semesterHasRealContent(active))
		);
	}

	private async repairActiveSemester(): Promise<void> {
		const active = this.root.activeId;
		const dropPlaceholder = await this.activeIsPlaceholder();
		// A stable sort: equal names keep their registry order.
		const firstByName = () => [...this.root.semestres].sort(([, a], [, b]) => a.name.localeCompare(b.name))[0][0];
		if (dropPlaceholder) {
			await this.root.removeSilentInQueue(active);
			await this.root.selectInQueue(firstByName());
		} else if (active === '' && this.root.semestres.size > 1) {
			// The active semester was deleted elsewhere.
			await this.root.ensureActiveInQueue(firstByName());
		} else {
			await this.root.ensureActiveInQueue();
		}
		await this._persistActiveSem();
		await this._persistSemesterList();
	}

	/**
	 * Uploads what this device holds that the account lacks: records never synced with any
	 * account in one bulk insert per semester and feature, and every record and semester row
	 * changed since it was last synced (by an older version, which kept no outbox). Nothing is
	 * deleted here: deletions go only as the deletion events this device recorded. Records and
	 * semesters synced with another account that signed in here stay that account's. Runs in the
	 * change-bus queue, after a first pull that was applied whole. An empty semester never synced
	 * waits for its first content, as a new one does: a new device's placeholder then never reaches
	 * the account, and one the account's semesters arrived beside (a pull ended early) yields to
	 * them here. Nothing without a signed-in user.
	 */
	async _pushLocalState(): Promise<void> {
		this.beginWork();
		try {
			const adapter = this.adapter;
			if (!adapter.userId || !adapter.insertNew) return;
			if (await this.activeIsPlaceholder()) await this.repairActiveSemester();
			for (const [semesterId, semester] of [...this.root.semestres]) {
				await this.uploadSemester(adapter, semesterId, semester);
			}
		} finally {
			this.endWork();
		}
	}

	private async uploadSemester(adapter: SyncAdapter, semesterId: string, semester: Semester): Promise<void> {
		if (await this.bookkeeping.elsewhere({ semesterId, feature: 'semesters', entityId: semesterId })) return;
		const lists = new Map<EntityFeature, Pair<unknown>[]>();
		for (const feature of ENTITY_FEATURES) {
			lists.set(feature, (await this.store.get<Pair<unknown>[]>(dataKey(semesterId, feature))) ?? []);
		}
		const semesterSeq = await this.knownSequence(semesterId, 'semesters', semesterId);
		if (semesterSeq === 0 && [...lists.values()].every((pairs) => pairs.length === 0)) return;
		if (semesterSeq === 0 || !valuesEqual(semester, await this.knownPayload(semesterId, 'semesters', semesterId))) {
			const result = await this._trackedPush(this.uploadEvent(semesterId, 'semesters', semesterId, { ...semester }));
			if (result.accepted) await this.markPushed(semesterId);
		}
		const changed: [EntityFeature, string, unknown][] = [];
		for (const feature of ENTITY_FEATURES) {
			const pairs = lists.get(feature)!;
			const fresh: Pair<unknown>[] = [];
			for (const [entityId, record] of pairs) {
				if ((await this.knownSequence(semesterId, feature, entityId)) > 0) {
					if (!valuesEqual(record, await this.knownPayload(semesterId, feature, entityId))) changed.push([feature, entityId, record]);
				} else if (!(await this.bookkeeping.elsewhere({ semesterId, feature, entityId }))) {
					fresh.push([entityId, record]);
				}
			}
			if (fresh.length === 0) continue;
			const existed = await adapter.insertNew!(
				semesterId,
				feature,
				fresh.map(([entityId, payload]) => ({ entityId, payload }))
			);
			const records = new Map(fresh);
			for (const entityId of existed) {
				await this.uploadPush(this.uploadEvent(semesterId, feature, entityId, records.get(entityId)));
			}
		}
		for (const [feature, entityId, record] of changed) {
			await this.uploadPush(this.uploadEvent(semesterId, feature, entityId, record));
		}
	}

	private async uploadPush(event: ChangeEvent): Promise<void> {
		try {
			await this._trackedPush(event);
		} catch (error) {
			console.warn(`[SyncRouter] push failed for ${event.feature}:${event.entityId}`, error);
		}
	}

	private uploadEvent(semesterId: string, feature: Feature, entityId: string, payload: unknown): ChangeEvent {
		return {
			feature,
			action: payload === null ? 'deleted' : 'updated',
			entityId,
			semesterId,
			payload,
			deviceId: this.bus.deviceId,
			origin: 'local',
			timestamp: Date.now()
		};
	}

	private async knownSequence(semesterId: string, feature: Feature, entityId: string): Promise<number> {
		return (await this.store.get<number>(lksSeqKey(semesterId, feature, entityId))) ?? 0;
	}

	private knownPayload(semesterId: string, feature: Feature, entityId: string): Promise<unknown> {
		return this.store.get(lksPayloadKey(semesterId, feature, entityId));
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

	async persistLocalChange(event: ChangeEvent): Promise<void> {
		if (event.feature === 'semesters') return this._persistSemesters(event);
		if (event.feature === 'preferences') return this._persistFeature('preferences');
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

	/** Drops the last known keys of records the data root left out of the file unread. */
	async forgetSynced(records: readonly RecordKey[]): Promise<void> {
		for (const { semesterId, feature, entityId } of records) {
			await this.store.remove(lksSeqKey(semesterId, feature, entityId));
			await this.store.remove(lksPayloadKey(semesterId, feature, entityId));
		}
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
		if (patchPairs(pairs, entityId, record)) await this.store.save(key, pairs);
	}

	async _semesterHasRealContent(semesterId: string): Promise<boolean> {
		for (const feature of ENTITY_FEATURES) {
			const list = await this.store.get<unknown[]>(dataKey(semesterId, feature));
			if (Array.isArray(list) && list.length > 0) return true;
		}
		return false;
	}
}

/** A remote record as this device stores it, or null when it fails its check. */
function checkedPayload(event: RemoteEvent): unknown {
	const feature = event.feature as SyncedFeature;
	if (payloadProblem(feature, event.payload) !== null) return null;
	return mendedPayload(feature, event.entityId, event.payload as Record<string, unknown>);
}

/** A row now held here: its sequence and payload become the last known, the merge base. */
const lastKnownEntries = (event: RemoteEvent): [string, unknown][] => [
	[lksSeqKey(event.semesterId, event.feature, event.entityId), event.sequence],
	[lksPayloadKey(event.semesterId, event.feature, event.entityId), event.payload]
];

/** Puts or cuts one pair; answers whether the list changed. */
function patchPairs(pairs: Pair<unknown>[], entityId: string, record: unknown): boolean {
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
