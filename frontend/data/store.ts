import { invoke } from '../native/invoke';
import type { EntityFeature } from './change-bus';

export const STORE_FILE = 'zelbora.json';

export const STORE_KEY_CODES = {
	preferences: 'PRE',
	ramos: 'RMS',
	schedule: 'SCH',
	escenarios: 'ESC',
	semesters: 'SEM',
	todos: 'TOD',
	active: 'ACT',
	pushed: 'PSH'
} as const;

export const ENTITY_FEATURES: readonly EntityFeature[] = ['ramos', 'schedule', 'escenarios', 'todos'];

/** The store key of one semester's list of one feature, e.g. "<id>_RMS". */
export function dataKey(semesterId: string, feature: EntityFeature): string {
	return `${semesterId}_${STORE_KEY_CODES[feature]}`;
}

/** "20261215T103000Z": the UTC time in the shell's names of kept files. */
function utcStamp(at: Date): string {
	return at.toISOString().replace(/[-:]/g, '').replace(/\.\d+Z$/, 'Z');
}

/** Sync bookkeeping keys (one or two per synced record), which this door keeps in memory once known. */
const KEPT_PREFIX = 'ZELBORA_V2_LKS_';

/**
 * The front end's only door to the store file. Opening it also reads the whole
 * file in one call, so the start-up's reads need no round trip each: a key's
 * first read is answered from that copy unless the key was written meanwhile;
 * later reads ask the store. The sync bookkeeping's last known keys, read and
 * written once per record and synced record, are answered from memory once
 * read or written here.
 */
export class PersistentStore {
	private opened: Promise<{ rid: number; atOpen: Map<string, unknown> }> | null = null;
	/** Keys whose value at opening may no longer hold: read, written or removed since. */
	private readonly stale = new Set<string>();
	private readonly kept = new Map<string, unknown>();
	private cleared = false;
	/** Numbers the writes: each key's last one; a clear forgets them all. */
	private writes = 0;
	private readonly lastWrite = new Map<string, number>();

	constructor(private readonly path: string = STORE_FILE) {}

	/** Starts opening and reading the file, so that the first reads find it under way. */
	open(): Promise<void> {
		return this.opening().then(() => undefined);
	}

	async save(key: string, value: unknown): Promise<void> {
		const { rid } = await this.opening();
		this.stale.add(key);
		this.keep(key, value);
		this.lastWrite.set(key, ++this.writes);
		await invoke('plugin:store|set', { rid, key, value });
	}

	/** Writes many keys in one call, in order; answers the write's number (see `lastWriteOf`), 0 for none. */
	async saveMany(entries: [string, unknown][]): Promise<number> {
		if (entries.length === 0) return 0;
		const { rid } = await this.opening();
		const write = ++this.writes;
		for (const [key, value] of entries) {
			this.stale.add(key);
			this.keep(key, value);
			this.lastWrite.set(key, write);
		}
		await invoke('plugin:store|set_many', { rid, entries });
		return write;
	}

	/**
	 * The number of the last write or removal of the key through this door, 0 when none since the
	 * last clear: a caller holding a value it wrote itself still holds the stored one while this
	 * is the number its `saveMany` answered.
	 */
	lastWriteOf(key: string): number {
		return this.lastWrite.get(key) ?? 0;
	}

	async get<T = unknown>(key: string): Promise<T | null> {
		const { rid, atOpen } = await this.opening();
		if (this.kept.has(key)) return structuredClone(this.kept.get(key)) as T | null;
		if (!this.cleared && !this.stale.has(key)) {
			this.stale.add(key);
			const value = atOpen.get(key);
			atOpen.delete(key);
			this.keep(key, value ?? null);
			return (value as T | undefined) ?? null;
		}
		const [value] = await invoke<[T | null, boolean]>('plugin:store|get', { rid, key });
		this.keep(key, value ?? null);
		return value ?? null;
	}

	async remove(key: string): Promise<void> {
		const { rid } = await this.opening();
		this.stale.add(key);
		this.keep(key, null);
		this.lastWrite.set(key, ++this.writes);
		await invoke('plugin:store|delete', { rid, key });
	}

	private keep(key: string, value: unknown): void {
		if (key.startsWith(KEPT_PREFIX)) this.kept.set(key, structuredClone(value ?? null));
	}

	/** Writes the file now; resolves once it holds every change made so far. */
	async flush(): Promise<void> {
		const { rid } = await this.opening();
		await invoke('plugin:store|save', { rid });
	}

	/** Every key of the file. */
	async keys(): Promise<string[]> {
		const { rid } = await this.opening();
		return invoke<string[]>('plugin:store|keys', { rid });
	}

	async clearAll(): Promise<void> {
		const { rid, atOpen } = await this.opening();
		this.cleared = true;
		atOpen.clear();
		this.kept.clear();
		this.lastWrite.clear();
		await invoke('plugin:store|clear', { rid });
	}

	/** Every key of the file with its value, in file order. */
	async entries(): Promise<[string, unknown][]> {
		const { rid, atOpen } = await this.opening();
		// Before any read or write the copy taken at opening is the whole file.
		if (!this.cleared && this.stale.size === 0) return [...atOpen];
		return invoke<[string, unknown][]>('plugin:store|entries', { rid });
	}

	/**
	 * Writes a copy of the file's content under "<name>.corrupt-<UTC time>", the name the shell
	 * keeps a file it cannot parse under, and answers that name.
	 */
	async copyAside(at: Date = new Date()): Promise<string> {
		const entries = await this.entries();
		const base = `${this.path}.corrupt-${utcStamp(at)}`;
		const taken = await this.folderNames();
		let name = base;
		let aside: number;
		// A name already holding a kept file gets a number, as the shell's do. A name on disk is
		// never opened: the shell would move an unreadable file there aside once more.
		for (let n = 1; ; n++) {
			if (!taken.has(name)) {
				aside = await this.openAside(name);
				if ((await invoke<number>('plugin:store|length', { rid: aside })) === 0) break;
			}
			name = `${base}-${n}`;
		}
		await invoke('plugin:store|set_many', { rid: aside, entries });
		await invoke('plugin:store|save', { rid: aside });
		return name;
	}

	/** The names in the application-data folder; none when it cannot be listed. */
	private async folderNames(): Promise<Set<string>> {
		try {
			const folder = await invoke<string>('plugin:path|resolve_directory', { directory: 14 });
			const listing = await invoke<{ name: string }[]>('plugin:fs|read_dir', { path: folder });
			return new Set(listing.map((entry) => entry.name));
		} catch (error) {
			// The stores' own lengths still keep a copy from landing on a kept one written this run.
			console.warn('[Store] the data folder could not be listed:', error);
			return new Set();
		}
	}

	private openAside(name: string): Promise<number> {
		return invoke<number>('plugin:store|load', { path: name, options: { autoSave: false } });
	}

	// Opened once per page load; a failed opening is kept, so later operations fail alike.
	private opening(): Promise<{ rid: number; atOpen: Map<string, unknown> }> {
		this.opened ??= invoke<number>('plugin:store|load', { path: this.path, options: { autoSave: 100 } }).then(
			async (rid) => {
				const entries = await invoke<[string, unknown][]>('plugin:store|entries', { rid });
				return { rid, atOpen: new Map(entries) };
			}
		);
		return this.opened;
	}
}
