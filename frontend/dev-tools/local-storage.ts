// What the web view's local storage holds, key by key, with sizes at two bytes per character.

export interface StorageEntry {
	key: string;
	size: number;
}

/** The parts of the Storage interface the panels use. */
export interface KeyValueStorage {
	readonly length: number;
	key(index: number): string | null;
	getItem(key: string): string | null;
	setItem(key: string, value: string): void;
	removeItem(key: string): void;
}

/** Every key with its size, largest first, and their sum. */
export function storageEntries(storage: KeyValueStorage): { entries: StorageEntry[]; total: number } {
	const entries: StorageEntry[] = [];
	for (let i = 0; i < storage.length; i++) {
		const key = storage.key(i);
		if (key === null) continue;
		entries.push({ key, size: (key.length + (storage.getItem(key) ?? '').length) * 2 });
	}
	entries.sort((a, b) => b.size - a.size);
	return { entries, total: entries.reduce((sum, entry) => sum + entry.size, 0) };
}

const UNITS = ['B', 'KB', 'MB'];

/** "0 B", "1 KB", "1.5 KB": two decimals at most, trailing zeros dropped. */
export function formatStorageSize(bytes: number): string {
	if (bytes === 0) return '0 B';
	const i = Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), UNITS.length - 1);
	return `${Number((bytes / 1024 ** i).toFixed(2))} ${UNITS[i]}`;
}

/** A bar's width: the key's share of the sum, in percent. */
export function shareOf(size: number, total: number): number {
	return total > 0 ? (size / total) * 100 : 0;
}
