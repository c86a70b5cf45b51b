// What the page and the calendar-file worker say to each other: the page hands over a file (or
// its bytes) and the year to read yearly events into; the worker loads and reads it and answers
// with what the dialog shows. A long list comes back in parts, each its own message: the page
// takes in one part per task, so a file of many thousands of events never holds up its frames
// while it arrives. Lists cross as JSON text: a text is copied across at once, where a list of
// objects is rebuilt on the page value by value (2,000 entries: 18-22 ms, as text about 12).
import type { ImportCandidate, SkippedEvents } from './mapping';
import { PARSE_FAILED, readIcsBytes, type IcsContent, type IcsReadResult } from './read-file';

export interface ReadRequest {
	requestId: number;
	content: IcsContent;
	year: number;
}

/** A read's result as it crosses: its list as JSON text. */
export type SentResult = { error: string; skipped?: SkippedEvents } | { candidates: string; skipped: SkippedEvents };

/**
 * Parts of the list in order, each the JSON text of its entries, then the result, whose list
 * holds the last part; or, for a file that could not be loaded at all, only that.
 */
export type ReadReply =
	| { requestId: number; part: string }
	| { requestId: number; result: SentResult }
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
	for (; candidates.length - from > PART_SIZE; from += PART_SIZE) replies.push({ requestId: id, part: JSON.stringify(candidates.slice(from, from + PART_SIZE)) });
	replies.push({ requestId: id, result: { candidates: JSON.stringify(candidates.slice(from)), skipped } });
	return replies;
}

/** A part's entries, as the page takes them in. */
export const receivedPart = (part: string): ImportCandidate[] => JSON.parse(part);

/** A result as the page takes it in, its list read back. */
export function receivedResult(result: SentResult): IcsReadResult {
	return 'candidates' in result ? { candidates: receivedPart(result.candidates), skipped: result.skipped } : result;
}

/** Puts the parts received before a result back in front of its list. */
export function joinParts(parts: ImportCandidate[][], result: IcsReadResult): IcsReadResult {
	if (parts.length === 0 || !('candidates' in result)) return result;
	return { ...result, candidates: parts.flat().concat(result.candidates) };
}
