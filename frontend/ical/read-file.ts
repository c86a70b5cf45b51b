// The whole road from a chosen file to the preview's candidates, with the texts the
// dialog shows for each way it can fail.
import { calendarCandidates, type ImportCandidate } from './mapping';
import { parseICalendarBytes } from './reader';

export interface IcsFile {
	name: string;
	size: number;
	bytes: () => Promise<Uint8Array> | Uint8Array;
}

export type IcsReadResult = { error: string } | { candidates: ImportCandidate[] };

export const WRONG_EXTENSION = 'El archivo debe ser .ics';
export const NO_EVENTS = 'No se encontraron eventos en el archivo';
export const PARSE_FAILED = 'Error al parsear el archivo .ics';
/** Far above any real calendar export; a bigger file is not read at all. */
export const MAX_FILE_BYTES = 50 * 1024 * 1024;

/** Reads bytes already in memory. */
export function readIcsBytes(bytes: Uint8Array, year: number): IcsReadResult {
	try {
		const candidates = calendarCandidates(parseICalendarBytes(bytes), year);
		return candidates.length === 0 ? { error: NO_EVENTS } : { candidates };
	} catch {
		return { error: PARSE_FAILED };
	}
}

/**
 * Checks the name and size, then reads the file. A file whose bytes cannot be read at
 * all rejects, so the dialog can leave its list empty without a message.
 */
export async function readIcsFile(file: IcsFile, year: number): Promise<IcsReadResult> {
	if (!file.name.endsWith('.ics')) return { error: WRONG_EXTENSION };
	if (file.size > MAX_FILE_BYTES) return { error: PARSE_FAILED };
	return readIcsBytes(await file.bytes(), year);
}
