// What the page and the calendar-file worker say to each other: the page hands over a file (or
// its bytes) and the year to read yearly events into; the worker loads and reads it and answers
// with what the dialog shows. A long list comes back in parts, each its own message: the page
// takes in one part per task, so a file of many thousands of events never holds up its frames
// while it arrives.
import type { ImportCandidate } from './mapping';
import { PARSE_FAILED, readIcsBytes, type IcsContent, type IcsReadResult } from './read-file';

export interface ReadRequest {
	requestId: number;
	content: IcsContent;
	year: number;
}

/**
 * Parts of the list in order, then the result, whose list holds the last part; or, for a file
 * that could not be loaded at all, only that.
 */
export type ReadReply =
	| { requestId: number; part: ImportCandidate[] }
	| { requestId: number; result: IcsReadResult }
	| { requestId: number; unreadable: true };

/** Candidates per message. */
export const PART_SIZE = 1000;

/** The worker's answer to one message; a message that is not a request reads as an unreadable calendar. */
export async function answerReadRequest(message: unknown): Promise<ReadReply[]> {
	const { requestId, content, year } = (message ?? {}) as Partial<ReadRequest>;
	const id = typeof requestId === 'number' ? requestId : -1;
	const known = content instanceof Uint8Array || content instanceof Blob;
	if (!known || !Number.isInteger(year)) return [{ requestId: id, result: { error: PARSE_FAILED } }];
	let bytes: Uint8Array;
	try {
		bytes = content instanceof Uint8Array ? content : new Uint8Array(await content.arrayBuffer());
	} catch {
		return [{ requestId: id, unreadable: true }];
	}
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
