// The page's side of the calendar-file worker, over a stand-in that runs the worker's own
// handler in this thread.
import { describe, expect, it } from 'vitest';
import { IcsReadClient, type ReadWorker } from './read-client';
import { readIcsBytes } from './read-file';
import { answerReadRequest, PART_SIZE, receivedPart, receivedResult, type ReadReply } from './read-protocol';
import { ReadWorkerStandIn } from './test/read-worker-stand-in';

const calendar = (...uids: string[]) =>
	new TextEncoder().encode(['BEGIN:VCALENDAR', ...uids.flatMap((uid) => ['BEGIN:VEVENT', `UID:${uid}`, 'DTSTART;VALUE=DATE:20260401', 'END:VEVENT']), 'END:VCALENDAR'].join('\r\n'));
const candidatesOf = (result: unknown) => (result as { candidates: { uid: string }[] }).candidates;
const uids = (result: unknown) => candidatesOf(result).map((c) => c.uid);

describe('IcsReadClient', () => {
	it('starts one worker at the first read, moves the bytes there and answers each read with its own reply', async () => {
		const workers: ReadWorkerStandIn[] = [];
		const client = new IcsReadClient(() => (workers.push(new ReadWorkerStandIn({ held: true })), workers.at(-1)!));
		expect(workers).toHaveLength(0);
		const bytes = calendar('a');
		const first = client.read(bytes, 2026);
		const second = client.read(calendar('b', 'c'), 2026);
		expect(bytes.byteLength).toBe(0);
		expect(workers).toHaveLength(1);
		await workers[0].deliver([2, 1]);
		expect([uids(await first), uids(await second)]).toEqual([['a'], ['b', 'c']]);
		expect(workers[0].received.map((r) => [r.requestId, r.year])).toEqual([[1, 2026], [2, 2026]]);
	});

	it('starts its worker ahead of the first read when asked, and reads there', async () => {
		const workers: ReadWorkerStandIn[] = [];
		const client = new IcsReadClient(() => (workers.push(new ReadWorkerStandIn()), workers.at(-1)!));
		client.start();
		client.start();
		expect(workers).toHaveLength(1);
		expect(uids(await client.read(calendar('a'), 2026))).toEqual(['a']);
		expect(workers).toHaveLength(1);
		expect(workers[0].received).toHaveLength(1);
	});

	it('puts a long list back together from its parts, with another read answered before it', async () => {
		const worker = new ReadWorkerStandIn({ held: true });
		const client = new IcsReadClient(() => worker);
		const ids = Array.from({ length: PART_SIZE * 2 + 1 }, (_, i) => `e${i}`);
		const long = client.read(calendar(...ids), 2026);
		const short = client.read(calendar('x'), 2026);
		await worker.deliver([2, 1]);
		expect([uids(await long), uids(await short)]).toEqual([ids, ['x']]);
	});

	it('hands a file to the worker to load there, and rejects one that cannot be loaded', async () => {
		const worker = new ReadWorkerStandIn();
		const client = new IcsReadClient(() => worker);
		const file = new Blob([calendar('a', 'b')]);
		expect(uids(await client.read(file, 2026))).toEqual(['a', 'b']);
		expect(worker.received[0].content).toBeInstanceOf(Blob);
		const broken = Object.assign(new Blob(['x']), { arrayBuffer: () => Promise.reject(new Error('gone')) });
		const replies = await answerReadRequest({ requestId: 5, content: broken, year: 2026 });
		expect(replies).toEqual([{ requestId: 5, unreadable: true }]);
		const answering: ReadWorker = {
			onmessage: null,
			onerror: null,
			postMessage: (request) => setTimeout(() => answering.onmessage?.(new MessageEvent('message', { data: { ...replies[0], requestId: request.requestId } }))),
			terminate: () => {}
		};
		await expect(new IcsReadClient(() => answering).read(broken, 2026)).rejects.toThrow();
	});

	it('copies a view over part of a buffer instead of moving the whole buffer', async () => {
		const client = new IcsReadClient(() => new ReadWorkerStandIn());
		const whole = new Uint8Array([...calendar('a'), 0, 0]);
		const part = whole.subarray(0, whole.length - 2);
		expect(uids(await client.read(part, 2026))).toEqual(['a']);
		expect(whole.byteLength).toBe(part.length + 2);
	});

	it('ends every waiting read as an unreadable file when the worker fails, and starts a new one for the next', async () => {
		const workers: ReadWorkerStandIn[] = [];
		const client = new IcsReadClient(() => (workers.push(new ReadWorkerStandIn({ held: true })), workers.at(-1)!));
		const waiting = [client.read(calendar('a'), 2026), client.read(calendar('b'), 2026)];
		workers[0].fail();
		expect(await Promise.all(waiting)).toEqual([{ error: 'Error al parsear el archivo .ics' }, { error: 'Error al parsear el archivo .ics' }]);
		expect(workers[0].terminated).toBe(true);
		const next = client.read(calendar('c'), 2026);
		expect(workers).toHaveLength(2);
		await workers[1].deliver();
		expect(uids(await next)).toEqual(['c']);
	});

	it('ends waiting reads and the worker on terminate', async () => {
		const worker = new ReadWorkerStandIn({ held: true });
		const client = new IcsReadClient(() => worker);
		const waiting = client.read(calendar('a'), 2026);
		client.terminate();
		expect(await waiting).toEqual({ error: 'Error al parsear el archivo .ics' });
		expect(worker.terminated).toBe(true);
	});
});

describe('the worker handler', () => {
	it.each([null, 'texto', { requestId: 3, content: 'BEGIN:VCALENDAR', year: 2026 }, { requestId: 4, content: new Uint8Array(), year: 'x' }])(
		'answers a message that is not a request as an unreadable file: %o',
		async (message) => {
			expect(await answerReadRequest(message)).toEqual([{ requestId: expect.any(Number), result: { error: 'Error al parsear el archivo .ics' } }]);
		}
	);

	it('reads the year it is given and reports what it left out', async () => {
		const bytes = new TextEncoder().encode(
			['BEGIN:VCALENDAR', 'BEGIN:VEVENT', 'UID:y', 'DTSTART;VALUE=DATE:20190520', 'RRULE:FREQ=YEARLY', 'END:VEVENT', 'BEGIN:VEVENT', 'DTSTART:20260401', 'END:VEVENT', 'END:VCALENDAR'].join('\n')
		);
		const replies = await answerReadRequest({ requestId: 7, content: bytes, year: 2031 });
		expect(replies.map((r) => r.requestId)).toEqual([7]);
		expect(receivedResult((replies[0] as Extract<ReadReply, { result: unknown }>).result)).toEqual({
			candidates: [{ uid: 'y', title: '', category: 'book', selected: true, date: '2031-05-20' }],
			skipped: { noUid: 1, noDate: 0 }
		});
	});

	it('sends a long list in parts, the result last with the rest', async () => {
		const ids = Array.from({ length: PART_SIZE * 2 + 5 }, (_, i) => `e${i}`);
		const replies = await answerReadRequest({ requestId: 1, content: calendar(...ids), year: 2026 });
		const lists = replies.map((r) => ('part' in r ? receivedPart(r.part) : 'result' in r ? candidatesOf(receivedResult(r.result)) : []));
		expect(lists.map((list) => list.length)).toEqual([PART_SIZE, PART_SIZE, 5]);
		expect(lists.flat().map((c) => c.uid)).toEqual(ids);
	});

	it('hands the page the entries the reader made, texts that JSON escapes included', async () => {
		const bytes = new TextEncoder().encode(
			['BEGIN:VCALENDAR', 'BEGIN:VEVENT', 'UID:a"\\b', 'SUMMARY:Cálculo 😀 "II" \\\\ C:\\\\ruta', 'DESCRIPTION:uno\\ndos\\, tres\ttab', 'LOCATION:Sala </script>', 'DTSTART:20260401T100000', 'DTEND:20260401T113000', 'END:VEVENT', 'END:VCALENDAR'].join('\r\n')
		);
		const expected = readIcsBytes(bytes.slice(), 2026) as { candidates: { title: string; description?: string }[] };
		expect(expected.candidates[0]).toMatchObject({ title: 'Cálculo 😀 "II" \\ C:\\ruta', description: 'uno\ndos, tres\ttab' });
		const client = new IcsReadClient(() => new ReadWorkerStandIn());
		expect(await client.read(bytes, 2026)).toEqual(expected);
	});
});
