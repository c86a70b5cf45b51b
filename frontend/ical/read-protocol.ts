// What the page and the calendar-file worker say to each other: the page hands over a file's
// bytes and the year to read yearly events into; the worker answers with what the dialog shows.
import { PARSE_FAILED, readIcsBytes, type IcsReadResult } from './read-file';

export interface ReadRequest {
	requestId: number;
	bytes: Uint8Array;
	year: number;
}

export interface ReadReply {
	requestId: number;
	result: IcsReadResult;
}

/** The worker's answer to one message; a message that is not a request reads as an unreadable file. */
export function answerReadRequest(message: unknown): ReadReply {
	const { requestId, bytes, year } = (message ?? {}) as Partial<ReadRequest>;
	const id = typeof requestId === 'number' ? requestId : -1;
	if (!(bytes instanceof Uint8Array) || !Number.isInteger(year)) return { requestId: id, result: { error: PARSE_FAILED } };
	return { requestId: id, result: readIcsBytes(bytes, year!) };
}
