import { describe, expect, it } from 'vitest';
import { DEVICE_ID_KEY, loadDeviceId } from './device-id';

function memoryStorage(): Storage {
	const data = new Map<string, string>();
	return {
		getItem: (k) => data.get(k) ?? null,
		setItem: (k, v) => void data.set(k, v),
		removeItem: (k) => void data.delete(k),
		clear: () => data.clear(),
		key: (i) => [...data.keys()][i] ?? null,
		get length() {
			return data.size;
		}
	};
}

describe('loadDeviceId', () => {
	it('keeps one id and makes a new one when the key is missing or empty', () => {
		const storage = memoryStorage();
		const first = loadDeviceId(storage);
		expect(storage.getItem(DEVICE_ID_KEY)).toBe(first);
		expect(loadDeviceId(storage)).toBe(first);
		storage.setItem(DEVICE_ID_KEY, '');
		const second = loadDeviceId(storage);
		expect(second).not.toBe(first);
		storage.removeItem(DEVICE_ID_KEY);
		expect(loadDeviceId(storage)).not.toBe(second);
	});

	it('still gives an id without local storage', () => {
		expect(loadDeviceId(undefined)).toMatch(/^[0-9a-f-]{36}$/);
	});
});
