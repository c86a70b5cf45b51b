// The page's side of the calendar-file worker.
import { PARSE_FAILED, type IcsContent, type IcsReadResult } from './read-file';
import { joinParts, receivedPart, receivedResult, type ReadReply, type ReadRequest } from './read-protocol';
import type { ImportCandidate } from './mapping';

/** What the client needs of a worker. */
export interface ReadWorker {
	onmessage: ((event: MessageEvent<ReadReply>) => void) | null;
	onerror: ((event: ErrorEvent) => void) | null;
	postMessage(request: ReadRequest, transfer: Transferable[]): void;
	terminate(): void;
}

/**
 * Reads files in one worker, started by `start` or the first read and kept until `terminate`. Each read
 * resolves once with its reply; should the worker itself fail, every read waiting on it ends as
 * an unreadable file and the next read starts a new worker.
 */
export class IcsReadClient {
	#worker: ReadWorker | null = null;
	#nextRequestId = 0;
	#pending = new Map<number, { parts: ImportCandidate[][]; settle: (result: IcsReadResult) => void; fail: () => void }>();

	constructor(private readonly spawn: () => ReadWorker) {}

	/**
	 * Hands a file to the worker, which loads it there; a file that cannot be loaded rejects.
	 * Bytes over their whole buffer are moved there, not copied, and are empty here after;
	 * a view over part of a buffer goes as a copy.
	 */
	read(content: IcsContent, year: number): Promise<IcsReadResult> {
		const worker = this.#started();
		const requestId = ++this.#nextRequestId;
		let transfer: Transferable[] = [];
		if (content instanceof Uint8Array) {
			if (content.byteOffset !== 0 || content.byteLength !== content.buffer.byteLength) content = content.slice();
			transfer = [content.buffer as ArrayBuffer];
		}
		return new Promise((resolve, reject) => {
			this.#pending.set(requestId, { parts: [], settle: resolve, fail: () => reject(new Error('El archivo no se pudo leer')) });
			worker.postMessage({ requestId, content, year }, transfer);
		});
	}

	/** Starts the worker ahead of the first read: it loads its code and readies its reader meanwhile. */
	start(): void {
		this.#started();
	}

	terminate(): void {
		this.#worker?.terminate();
		this.#worker = null;
		this.#failAll();
	}

	#started(): ReadWorker {
		if (this.#worker) return this.#worker;
		const worker = this.spawn();
		worker.onmessage = ({ data: reply }) => {
			const pending = this.#pending.get(reply.requestId);
			if (!pending) return;
			if ('part' in reply) {
				pending.parts.push(receivedPart(reply.part));
				return;
			}
			this.#pending.delete(reply.requestId);
			if ('unreadable' in reply) pending.fail();
			else pending.settle(joinParts(pending.parts, receivedResult(reply.result)));
		};
		worker.onerror = () => {
			worker.terminate();
			if (this.#worker === worker) this.#worker = null;
			this.#failAll();
		};
		this.#worker = worker;
		return worker;
	}

	#failAll(): void {
		for (const { settle } of this.#pending.values()) settle({ error: PARSE_FAILED });
		this.#pending.clear();
	}
}
