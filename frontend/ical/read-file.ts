// The whole road from a chosen file to the preview's candidates, with the texts the
// dialog shows for each way it can fail.
import { readCalendar, type ImportCandidate, type SkippedEvents } from './mapping';
import { parseICalendarBytes } from './reader';

/** A file's bytes, or the file itself for a reader to load where it runs. */
export type IcsContent = Uint8Array | Blob;

export interface IcsFile {
	name: string;
	size: number;
	content: () => Promise<IcsContent> | IcsContent;
}

/** What reading a file gave: its list, or the error to show; with the events it left out. */
export type IcsReadResult = { error: string; skipped?: SkippedEvents } | { candidates: ImportCandidate[]; skipped: SkippedEvents };

/**
 * Reads a file's content into candidates: in place, or in a worker off the page's thread;
 * rejects when the content cannot be loaded at all.
 */
export type IcsReader = (content: IcsContent, year: number) => Promise<IcsReadResult> | IcsReadResult;

export const WRONG_EXTENSION = 'El archivo debe ser .ics';
export const NO_EVENTS = 'No se encontraron eventos en el archivo';
export const PARSE_FAILED = 'Error al parsear el archivo .ics';
/** Far above any real calendar export; a bigger file is not read at all. */
export const MAX_FILE_BYTES = 50 * 1024 * 1024;

const plural = (n: number) => (n === 1 ? '' : 's');

/** What the file held that the list leaves out, and why; empty when nothing was. */
export function skippedLine({ noUid, noDate }: SkippedEvents): string {
	const parts: string[] = [];
	if (noUid > 0) parts.push(`${noUid} evento${plural(noUid)} sin UID omitido${plural(noUid)}`);
	if (noDate > 0) parts.push(`${noDate} evento${plural(noDate)} sin fecha legible omitido${plural(noDate)}`);
	return parts.join(' · ');
}

/** Reads bytes already in memory. */
export function readIcsBytes(bytes: Uint8Array, year: number): IcsReadResult {
	try {
		const { candidates, skipped } = readCalendar(parseICalendarBytes(bytes), year);
		return candidates.length === 0 ? { error: NO_EVENTS, skipped } : { candidates, skipped };
	} catch {
		return { error: PARSE_FAILED };
	}
}

/** Reads a file's content here; a file that cannot be loaded rejects. */
export async function readIcsContent(content: IcsContent, year: number): Promise<IcsReadResult> {
	return readIcsBytes(content instanceof Uint8Array ? content : new Uint8Array(await content.arrayBuffer()), year);
}

/**
 * Checks the name and size, then reads the file. A file whose bytes cannot be read at
 * all rejects, so the dialog can leave its list empty without a message.
 */
export async function readIcsFile(file: IcsFile, year: number, read: IcsReader = readIcsContent): Promise<IcsReadResult> {
	if (!file.name.endsWith('.ics')) return { error: WRONG_EXTENSION };
	if (file.size > MAX_FILE_BYTES) return { error: PARSE_FAILED };
	return read(await file.content(), year);
}
