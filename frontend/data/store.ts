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

/**
 * The front end's only door to the store file. Opening it also reads the whole
 * file in one call, so the start-up's reads need no round trip each: a key's
 * first read is answered from that copy unless the key was written meanwhile;
 * later reads ask the store.
 */
export class PersistentStore {
	private opened: Promise<{ rid: number; atOpen: Map<string, unknown> }> | null = null;
	/** Keys whose value at opening may no longer hold: read, written or removed since. */
	private readonly stale = new Set<string>();
	private cleared = false;

	constructor(private readonly path: string = STORE_FILE) {}

	/** Starts opening and reading the file, so that the first reads find it under way. */
	open(): Promise<void> {
		return this.opening().then(() => undefined);
	}

	async save(key: string, value: unknown): Promise<void> {
		const { rid } = await this.opening();
		this.stale.add(key);
		await invoke('plugin:store|set', { rid, key, value });
	}

	async get<T = unknown>(key: string): Promise<T | null> {
		const { rid, atOpen } = await this.opening();
		if (!this.cleared && !this.stale.has(key)) {
			this.stale.add(key);
			const value = atOpen.get(key);
			atOpen.delete(key);
			return (value as T | undefined) ?? null;
		}
		const [value] = await invoke<[T | null, boolean]>('plugin:store|get', { rid, key });
		return value ?? null;
	}

	async remove(key: string): Promise<void> {
		const { rid } = await this.opening();
		this.stale.add(key);
		await invoke('plugin:store|delete', { rid, key });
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
		await invoke('plugin:store|clear', { rid });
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
