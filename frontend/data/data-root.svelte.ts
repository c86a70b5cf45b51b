import { SvelteMap } from 'svelte/reactivity';
import type { ChangeBus, EntityFeature, Feature } from './change-bus';
import { EscenariosManager, RamosManager, ScheduleManager, TodosManager } from './collections.svelte';
import { newId } from './ids';
import { legacySummary, migrateLegacy, removeLegacyKeys, type LegacyStorage, type LegacySummary } from './legacy';
import { PreferencesManager } from './preferences.svelte';
import type { Pair, Preferences, Ramo, ScheduleEvent, Semester, StoredEscenario, Todo } from './records';
import { dataKey, ENTITY_FEATURES, STORE_KEY_CODES, type PersistentStore } from './store';
import { checkList } from './record-shape';
import { mendStore } from './store-shape';

export const PLACEHOLDER_SEMESTER_NAME = 'Mis Datos';

type SemesterLists = Record<EntityFeature, Pair<never>[] | null>;

/** A generated data set of the developer tools; collections in stored form. */
export interface MockDataset {
	semestres: { id: string; name: string }[];
	active: string;
	data: Record<
		string,
		{
			id: string;
			name: string;
			ramos: Pair<Ramo>[];
			schedule: Pair<ScheduleEvent>[];
			escenarios: Pair<StoredEscenario>[];
			todos?: Pair<Todo>[];
		}
	>;
}

/** A record of the store file's data lists. */
export interface RecordKey {
	semesterId: string;
	feature: EntityFeature;
	entityId: string;
}

/**
 * The stored list under a data key as the caller has just written it itself, or null when it
 * holds none: a switch then takes it without reading it back from the store.
 */
export type WrittenList = (key: string) => readonly unknown[] | null;

/** What the sync router, built over this root, does for it. */
export interface RootSync {
	/** Writes everything in memory to the store file. A generated data set is written through it. */
	persistAll(): Promise<void>;
	/**
	 * Forgets that these records were ever synced from here. They were left out of the file
	 * unread, which is no deletion of the user's: the account keeps them.
	 */
	forgetSynced(records: readonly RecordKey[]): Promise<void>;
}

/** Owner of all application data in memory: the semester registry and the active semester's collections. */
export class DataRoot {
	readonly semestres = new SvelteMap<string, Semester>();
	activeId = $state('');
	/** Previous-version data awaiting the user's decision; while set, nothing is loaded. */
	legacyData = $state<LegacySummary | null>(null);
	/** The name a copy of the store file was kept under before parts of it were mended, until the user has seen it. */
	keptAsideAs = $state<string | null>(null);
	/** How many records and values were left out or mended, semesters given back included. */
	keptAsideRecords = $state(0);
	/** The names given to semesters whose data had none at this start. */
	recoveredSemesters = $state<string[]>([]);

	readonly preferences: PreferencesManager;
	readonly ramos: RamosManager;
	readonly schedule: ScheduleManager;
	readonly escenarios: EscenariosManager;
	readonly todos: TodosManager;

	private initialised: Promise<void> | null = null;
	private markLoaded!: () => void;
	private readonly loaded = new Promise<void>((resolve) => (this.markLoaded = resolve));
	private semesterOps: Promise<unknown> = Promise.resolve();

	constructor(
		private readonly bus: ChangeBus,
		private readonly store: PersistentStore,
		private readonly sync: RootSync,
		/** Where the previous version kept its data; absent outside a web view. */
		private readonly legacyStorage: LegacyStorage | null = globalThis.localStorage ?? null
	) {
		this.preferences = new PreferencesManager(bus);
		this.schedule = new ScheduleManager(bus);
		this.escenarios = new EscenariosManager(bus);
		this.todos = new TodosManager(bus);
		this.ramos = new RamosManager(bus, (ramoId) => {
			this.schedule.removeByRamo(ramoId);
			this.escenarios.removeByRamo(ramoId);
			this.todos.removeByRamo(ramoId);
		});
		bus.setSemesterIdProvider(() => this.activeId);
	}

	/** The active semester's name; empty when none is active. */
	get active(): string {
		return this.semestres.get(this.activeId)?.name ?? '';
	}

	/** Records belong to a semester: while none is active, nothing may be added. */
	get canAddRecords(): boolean {
		return this.activeId !== '';
	}

	get hasData(): boolean {
		return !(this.ramos.empty() && this.schedule.empty() && this.escenarios.empty() && this.todos.empty());
	}

	init(): Promise<void> {
		this.initialised ??= this.exclusive(() => this.load());
		return this.initialised;
	}

	/**
	 * Resolves once a load has finished with the data in memory, after the decision on a previous
	 * version's data: before it, the registry and the collections say nothing of the store file.
	 */
	whenLoaded(): Promise<void> {
		return this.loaded;
	}

	async load(): Promise<void> {
		// Previous-version data waits for the user's decision: nothing is read or written before it.
		const legacy = this.legacyStorage ? legacySummary(this.legacyStorage) : null;
		if (legacy) {
			this.legacyData = legacy;
			return;
		}
		await this.mendRecords(await this.store.entries());
		const act = await this.store.get<string>(STORE_KEY_CODES.active);
		const sem = await this.store.get<Pair<Semester>[]>(STORE_KEY_CODES.semesters);
		const pre = await this.store.get<Partial<Preferences>>(STORE_KEY_CODES.preferences);
		this.semestres.clear();
		for (const [id, semester] of sem ?? []) this.semestres.set(id, semester);
		if (pre) this.preferences.fromSerial(pre);
		// An active id that the registry does not know counts as none.
		let active = act && this.semestres.has(act) ? act : '';
		if (!active && this.semestres.size > 0) active = this.semestres.keys().next().value!;
		if (!active) {
			active = newId();
			this.semestres.set(active, { name: PLACEHOLDER_SEMESTER_NAME });
		}
		this.activeId = active;
		// Written only when the load changed them: an unchanged start leaves the file as it is.
		const registry = [...this.semestres];
		const writes: [string, unknown][] = [];
		if (act !== active) writes.push([STORE_KEY_CODES.active, active]);
		if (JSON.stringify(registry) !== JSON.stringify(sem)) writes.push([STORE_KEY_CODES.semesters, registry]);
		await this.store.saveMany(writes);
		await this.loadCurrentSemester();
		this.markLoaded();
	}

	/**
	 * Values that the program cannot show (a course without a name, a semester list that is a
	 * number) would break every page that lists them, and data that no semester names would be
	 * out of reach: they are left out, mended or given a semester, once, after a copy of the
	 * file is kept.
	 */
	private async mendRecords(entries: [string, unknown][]): Promise<void> {
		const mending = mendStore(entries);
		if (mending.faults === 0) return;
		this.keptAsideAs = await this.store.copyAside();
		this.keptAsideRecords = mending.faults;
		this.recoveredSemesters = mending.recovered;
		// Before the lists lose them: a record missing from its list with its sync bookkeeping
		// kept would be sent to the account as deleted.
		await this.sync.forgetSynced(mending.leftOut);
		await this.store.saveMany(mending.writes);
		for (const key of mending.removals) await this.store.remove(key);
		console.warn('[DataRoot] values left out or mended:', mending.faults, '; store file copied as', this.keptAsideAs);
	}

	/** The user has seen that the store file was kept aside. */
	dismissKeptAside(): void {
		this.keptAsideAs = null;
		this.keptAsideRecords = 0;
		this.recoveredSemesters = [];
	}

	/** Takes the previous version's data over or drops it, then loads; its keys go only after the writes. */
	afterLegacyDecision(choice: 'migrate' | 'discard'): Promise<void> {
		return this.exclusive(async () => {
			const storage = this.legacyStorage;
			if (storage) {
				if (choice === 'migrate') await migrateLegacy(storage, this.store);
				removeLegacyKeys(storage);
			}
			this.legacyData = null;
			await this.load();
		});
	}

	async loadCurrentSemester(): Promise<void> {
		const id = this.activeId;
		const lists = await this.readLists(id);
		if (this.activeId === id) this.fill(lists);
	}

	add(name: string): Promise<string> {
		return this.exclusive(async () => {
			const [onlyId, only] = this.semestres.size === 1 ? [...this.semestres][0] : [];
			// Only the untouched placeholder of a fresh installation is renamed in place.
			if (onlyId === this.activeId && only?.name === PLACEHOLDER_SEMESTER_NAME && !this.hasData) {
				this.semestres.set(onlyId, { name });
				this.bus.emit('semesters', 'updated', onlyId);
				return onlyId;
			}
			const id = newId();
			this.semestres.set(id, { name });
			await this.switchTo(id);
			this.bus.emit('semesters', 'created', id, id);
			return id;
		});
	}

	rename(id: string, name: string): void {
		if (!this.semestres.has(id)) return;
		this.semestres.set(id, { name });
		this.bus.emit('semesters', 'updated', id);
	}

	select(id: string): Promise<void> {
		return this.exclusive(async () => {
			if (!this.semestres.has(id)) return;
			await this.switchTo(id);
			this.bus.emit('semesters', 'updated', id, id);
		});
	}

	remove(id: string): Promise<void> {
		return this.exclusive(async () => {
			if (this.semestres.size <= 1 || !this.semestres.has(id)) return;
			// Taken from memory when active: after the drain it matches the store and
			// also holds records whose writes failed.
			const lists =
				id === this.activeId ? this.memoryLists() : await this.readLists(id);
			for (const feature of ENTITY_FEATURES) {
				for (const [entityId] of lists[feature] ?? []) this.bus.emit(feature, 'deleted', entityId, id);
			}
			this.semestres.delete(id);
			if (id === this.activeId) {
				this.activeId = '';
				this.fill({ ramos: [], schedule: [], escenarios: [], todos: [] });
				await this.loadCurrentSemester();
			}
			this.bus.emit('semesters', 'deleted', id);
		});
	}

	ensureActive(): Promise<void> {
		return this.exclusive(async () => {
			if (this.activeId) return;
			let id = this.semestres.keys().next().value;
			if (id === undefined) {
				id = newId();
				this.semestres.set(id, { name: PLACEHOLDER_SEMESTER_NAME });
			}
			await this.switchTo(id);
		});
	}

	/** Replaces the registry and the semesters' data, then stores them; no events. */
	applyMock(dataset: MockDataset): Promise<void> {
		return this.exclusive(async () => {
			// The other semesters go straight to their keys, so selecting one later finds its data.
			for (const [id, lists] of Object.entries(dataset.data)) {
				if (id === dataset.active) continue;
				for (const feature of ENTITY_FEATURES) await this.store.save(dataKey(id, feature), lists[feature] ?? []);
			}
			this.semestres.clear();
			for (const { id, name } of dataset.semestres) this.semestres.set(id, { name });
			this.activeId = dataset.active;
			const data = dataset.data[dataset.active];
			if (data) {
				this.ramos.fromSerial(data.ramos);
				this.schedule.fromSerial(data.schedule);
				this.escenarios.fromSerial(data.escenarios);
				this.todos.fromSerial(data.todos);
			}
			this.sync.persistAll().catch((error) => console.error('[SyncRouter] persistAll error', error));
		});
	}

	toOne(id: string): Semester | null {
		const semester = this.semestres.get(id);
		return semester ? { ...semester } : null;
	}

	fromOne(id: string, record: Semester): void {
		this.semestres.set(id, record);
	}

	removeSilent(id: string): Promise<void> {
		return this.exclusive(() => this.removeSilentInQueue(id));
	}

	// The three below are for the sync engine's remote apply, which runs inside the change-bus
	// queue: the exclusive forms would wait for that queue, and so for themselves.

	/** `removeSilent` from inside the change-bus queue. */
	async removeSilentInQueue(id: string): Promise<void> {
		this.semestres.delete(id);
		if (id !== this.activeId) return;
		this.activeId = '';
		await this.loadCurrentSemester();
	}

	/** `select` from inside the change-bus queue; its event is handled after the caller. */
	async selectInQueue(id: string, written?: WrittenList): Promise<void> {
		if (!this.semestres.has(id)) return;
		const lists = await this.readLists(id, written);
		this.activeId = id;
		this.fill(lists);
		this.bus.emit('semesters', 'updated', id, id);
	}

	/** `ensureActive` from inside the change-bus queue; `preferred` instead of the first in registry order. */
	async ensureActiveInQueue(preferred?: string, written?: WrittenList): Promise<void> {
		if (this.activeId) return;
		let id = preferred !== undefined && this.semestres.has(preferred) ? preferred : this.semestres.keys().next().value;
		if (id === undefined) {
			id = newId();
			this.semestres.set(id, { name: PLACEHOLDER_SEMESTER_NAME });
		}
		const lists = await this.readLists(id, written);
		this.activeId = id;
		this.fill(lists);
	}

	/**
	 * `loadCurrentSemester` from inside the change-bus queue. A collection with a local change
	 * still queued keeps what it holds: the store lacks that change until its event is handled,
	 * which then writes the collection, remote changes applied to it included.
	 */
	async reloadCurrentSemesterInQueue(written?: WrittenList): Promise<void> {
		const id = this.activeId;
		const lists = await this.readLists(id, written);
		if (this.activeId !== id) return;
		for (const feature of ENTITY_FEATURES) {
			if (!this.bus.hasUnhandled(id, feature)) this.managerFor(feature).fromSerial(lists[feature]);
		}
	}

	managerFor(feature: 'preferences'): PreferencesManager;
	managerFor(feature: 'ramos'): RamosManager;
	managerFor(feature: 'schedule'): ScheduleManager;
	managerFor(feature: 'escenarios'): EscenariosManager;
	managerFor(feature: 'todos'): TodosManager;
	managerFor(feature: EntityFeature): RamosManager | ScheduleManager | EscenariosManager | TodosManager;
	managerFor(feature: Feature | string): unknown;
	managerFor(feature: Feature | string): unknown {
		switch (feature) {
			case 'semesters':
				throw new Error('semesters has no manager');
			case 'preferences':
				return this.preferences;
			case 'ramos':
				return this.ramos;
			case 'schedule':
				return this.schedule;
			case 'escenarios':
				return this.escenarios;
			case 'todos':
				return this.todos;
			default:
				return undefined;
		}
	}

	/**
	 * Runs semester operations one at a time, each after every change emitted so far has
	 * been persisted, so the outgoing semester's changes are written to its own keys.
	 * Never call from a change-bus handler: it waits for that handler.
	 */
	private exclusive<T>(operation: () => Promise<T>): Promise<T> {
		const result = this.semesterOps.then(async () => {
			await this.bus.settled();
			return operation();
		});
		this.semesterOps = result.catch(() => undefined);
		return result;
	}

	// Reads first, then swaps id and content in one step, so nothing sees one semester's
	// id with another's records.
	private async switchTo(id: string): Promise<void> {
		const lists = await this.readLists(id);
		// Changes made to the outgoing semester during the read still go to its keys.
		await this.bus.settled();
		this.activeId = id;
		this.fill(lists);
	}

	private async readLists(semesterId: string, written?: WrittenList): Promise<SemesterLists> {
		const lists = {} as SemesterLists;
		for (const feature of ENTITY_FEATURES) {
			const key = dataKey(semesterId, feature);
			const stored = written?.(key) ?? (await this.store.get(key));
			// Lists are mended at load; what was written since (by sync) is checked again here.
			lists[feature] = Array.isArray(stored) ? (checkList(feature, stored).pairs as Pair<never>[]) : null;
		}
		return lists;
	}

	private memoryLists(): SemesterLists {
		return {
			ramos: this.ramos.toSerial() as Pair<never>[],
			schedule: this.schedule.toSerial() as Pair<never>[],
			escenarios: this.escenarios.toSerial() as Pair<never>[],
			todos: this.todos.toSerial() as Pair<never>[]
		};
	}

	private fill(lists: SemesterLists): void {
		this.ramos.fromSerial(lists.ramos);
		this.schedule.fromSerial(lists.schedule);
		this.escenarios.fromSerial(lists.escenarios);
		this.todos.fromSerial(lists.todos);
	}
}
