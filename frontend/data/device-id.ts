import { newId } from './ids';

export const DEVICE_ID_KEY = 'ZELBORA_V2_DEVICE_ID';

/** Reads the installation's device id, making and keeping one on first use. */
export function loadDeviceId(storage: Storage | undefined = globalThis.localStorage): string {
	try {
		const stored = storage?.getItem(DEVICE_ID_KEY);
		if (stored) return stored;
		const id = newId();
		storage?.setItem(DEVICE_ID_KEY, id);
		return id;
	} catch {
		// Without usable local storage the id lasts for this page load only.
		return newId();
	}
}
