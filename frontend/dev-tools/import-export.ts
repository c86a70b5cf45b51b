// Export of one local-storage key as a JSON file and import of a file into a key.
import type { KeyValueStorage } from './local-storage';

export const MAIN_DATABASE_KEY = 'db_storage';

export type StorageMessage = { tone: 'success' | 'error'; text: string };

export type ExportOutcome = { file: { name: string; text: string }; message: StorageMessage } | { message: StorageMessage };

/**
 * The file of a key: named by the key and today's UTC date; an empty key gives only the error.
 * The success message stands only once the file is written.
 */
export function exportKey(storage: KeyValueStorage, key: string, today: Date): ExportOutcome {
	const text = storage.getItem(key);
	if (!text) return { message: { tone: 'error', text: `La key "${key}" está vacía` } };
	return {
		file: { name: `${key}_${today.toISOString().slice(0, 10)}.json`, text },
		message: { tone: 'success', text: 'Archivo exportado con éxito' }
	};
}

/** The shell could not write the exported file. */
export function exportFailed(reason: unknown): StorageMessage {
	const detail = reason instanceof Error ? reason.message : String(reason);
	return { tone: 'error', text: `Error: No se pudo guardar el archivo (${detail})` };
}

/** Stores the text unchanged when it is JSON; otherwise stores nothing. */
export function importIntoKey(storage: KeyValueStorage, key: string, text: string): { stored: boolean; message: StorageMessage } {
	try {
		JSON.parse(text);
	} catch {
		return { stored: false, message: { tone: 'error', text: 'Error: El archivo no es un JSON válido' } };
	}
	storage.setItem(key, text);
	return { stored: true, message: { tone: 'success', text: `Importado en "${key}" correctamente` } };
}
