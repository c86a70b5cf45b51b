// What the page and the calendar-file worker say to each other: the page hands over a file's
// bytes and the year to read yearly events into; the worker answers with what the dialog shows.
// A long list comes back in parts, each its own message: the page takes in one part per task,
// so a file of many thousands of events never holds up its frames while it arrives.
import type { ImportCandidate } from './mapping';
import { PARSE_FAILED, readIcsBytes, type IcsReadResult } from './read-file';

export interface ReadRequest {
	requestId: number;
	bytes: Uint8Array;
	year: number;
}

/** Parts of the list in order, then the result, whose list holds the last part. */
export type ReadReply = { requestId: number; part: ImportCandidate[] } | { requestId: number; result: IcsReadResult };

/** Candidates per message. */
export const PART_SIZE = 1000;

/** The worker's answer to one message; a message that is not a request reads as an unreadable file. */
export function answerReadRequest(message: unknown): ReadReply[] {
	const { requestId, bytes, year } = (message ?? {}) as Partial<ReadRequest>;
	const id = typeof requestId === 'number' ? requestId : -1;
	if (!(bytes instanceof Uint8Array) || !Number.isInteger(year)) return [{ requestId: id, result: { error: PARSE_FAILED } }];
	const result = readIcsBytes(bytes, year!);
	if (!('candidates' in result)) return [{ requestId: id, result }];
	const { candidates, skipped } = result;
	const replies: ReadReply[] = [];
	let from = 0;
	for (; candidates.length - from > PART_SIZE; from += PART_SIZE) replies.push({ requestId: id, part: candidates.slice(from, from + PART_SIZE) });
	replies.push({ requestId: id, result: { candidates: candidates.slice(from), skipped } });
	return replies;
}

/** Puts the parts received before a result back in front of its list. */
export function joinParts(parts: ImportCandidate[][], result: IcsReadResult): IcsReadResult {
	if (parts.length === 0 || !('candidates' in result)) return result;
	return { ...result, candidates: parts.flat().concat(result.candidates) };
}
