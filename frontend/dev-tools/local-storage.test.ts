import { describe, expect, it } from 'vitest';
import { formatStorageSize, shareOf, storageEntries, type KeyValueStorage } from './local-storage';
import { exportKey, importIntoKey } from './import-export';

function memoryStorage(items: Record<string, string> = {}): KeyValueStorage & { items: Map<string, string> } {
	const map = new Map(Object.entries(items));
	return {
		items: map,
		get length() {
			return map.size;
		},
		key: (i) => [...map.keys()][i] ?? null,
		getItem: (k) => map.get(k) ?? null,
		setItem: (k, v) => void map.set(k, v),
		removeItem: (k) => void map.delete(k)
	};
}

describe('formatStorageSize', () => {
	it.each([
		[0, '0 B'],
		[1023, '1023 B'],
		[1024, '1 KB'],
		[1536, '1.5 KB'],
		[1100, '1.07 KB'],
		[1048576, '1 MB'],
		[5 * 1048576 + 262144, '5.25 MB']
	])('%i bytes -> %s', (bytes, text) => {
		expect(formatStorageSize(bytes)).toBe(text);
	});
});

describe('storageEntries', () => {
	it('sizes each key at two bytes per character, largest first, with the sum', () => {
		const storage = memoryStorage({ a: 'xx', longer: 'value', b: '' });
		expect(storageEntries(storage)).toEqual({
			entries: [
				{ key: 'longer', size: 22 },
				{ key: 'a', size: 6 },
				{ key: 'b', size: 2 }
			],
			total: 30
		});
	});

	it('gives 1.5 KB for 768 characters and nothing for an empty storage', () => {
		expect(formatStorageSize(storageEntries(memoryStorage({ k: 'v'.repeat(767) })).total)).toBe('1.5 KB');
		expect(storageEntries(memoryStorage())).toEqual({ entries: [], total: 0 });
	});

	it.each([
		[25, 100, 25],
		[0, 0, 0]
	])('a key of %i bytes in %i is %i %% of the bar', (size, total, share) => {
		expect(shareOf(size, total)).toBe(share);
	});
});

describe('export and import of a key', () => {
	it('exports the value named by key and UTC day, and refuses an empty key', () => {
		const storage = memoryStorage({ db_storage: '{"a":1}', empty: '' });
		const day = new Date(Date.UTC(2026, 2, 1, 2, 0));
		expect(exportKey(storage, 'db_storage', day)).toEqual({
			file: { name: 'db_storage_2026-03-01.json', text: '{"a":1}' },
			message: { tone: 'success', text: 'Archivo exportado con éxito' }
		});
		for (const key of ['empty', 'missing']) {
			expect(exportKey(storage, key, day)).toEqual({ message: { tone: 'error', text: `La key "${key}" está vacía` } });
		}
	});

	it('round-trips an exported file into another key, text unchanged', () => {
		const storage = memoryStorage({ source: '{ "b": [1, 2] }' });
		const outcome = exportKey(storage, 'source', new Date());
		if (!('file' in outcome)) throw new Error('no file');
		expect(importIntoKey(storage, 'copy', outcome.file.text)).toEqual({
			stored: true,
			message: { tone: 'success', text: 'Importado en "copy" correctamente' }
		});
		expect(storage.getItem('copy')).toBe('{ "b": [1, 2] }');
	});

	it('stores nothing from a file that is not JSON', () => {
		const storage = memoryStorage({ copy: 'kept' });
		expect(importIntoKey(storage, 'copy', '{nope')).toEqual({
			stored: false,
			message: { tone: 'error', text: 'Error: El archivo no es un JSON válido' }
		});
		expect(storage.getItem('copy')).toBe('kept');
	});
});
