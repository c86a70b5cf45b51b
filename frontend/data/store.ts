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

/** The front end's only door to the store file. */
export class PersistentStore {
	private rid: Promise<number> | null = null;

	constructor(private readonly path: string = STORE_FILE) {}

	async save(key: string, value: unknown): Promise<void> {
		const rid = await this.open();
		await invoke('plugin:store|set', { rid, key, value });
	}

	async get<T = unknown>(key: string): Promise<T | null> {
		const rid = await this.open();
		const [value] = await invoke<[T | null, boolean]>('plugin:store|get', { rid, key });
		return value ?? null;
	}

	async remove(key: string): Promise<void> {
		const rid = await this.open();
		await invoke('plugin:store|delete', { rid, key });
	}

	/** Every key of the file. */
	async keys(): Promise<string[]> {
		const rid = await this.open();
		return invoke<string[]>('plugin:store|keys', { rid });
	}

	async clearAll(): Promise<void> {
		const rid = await this.open();
		await invoke('plugin:store|clear', { rid });
	}

	// Opened once per page load; a failed opening is kept, so later operations fail alike.
	private open(): Promise<number> {
		this.rid ??= invoke<number>('plugin:store|load', { path: this.path, options: { autoSave: 100 } });
		return this.rid;
	}
}
