import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { SolverClient } from './client';
import { createRequestHandler } from './protocol';
import type { Solver } from './solver';
import { loadBuiltSolver } from './test-support';

const SCRIPT = 'dominio x [0, 10]\nx >= 2';

let solver: Solver;
beforeAll(async () => {
	solver = await loadBuiltSolver();
});

// Stands in for the browser's Worker: runs the real protocol and module, with the
// structured clones a real worker boundary makes.
class ProtocolWorker {
	static created: ProtocolWorker[] = [];
	onmessage: ((event: { data: unknown }) => void) | null = null;
	onerror: ((event: { message: string }) => void) | null = null;
	posted: unknown[] = [];
	terminated = false;
	#handle = createRequestHandler(Promise.resolve(solver), (reply) => {
		if (!this.terminated) this.onmessage?.({ data: structuredClone(reply) });
	});

	constructor(
		readonly url: URL,
		readonly options: WorkerOptions
	) {
		ProtocolWorker.created.push(this);
	}

	postMessage(message: unknown) {
		this.posted.push(message);
		void this.#handle(structuredClone(message));
	}

	terminate() {
		this.terminated = true;
	}
}

describe('SolverClient', () => {
	afterEach(() => {
		vi.unstubAllGlobals();
		ProtocolWorker.created = [];
	});

	test('opens a module worker on the worker script', () => {
		vi.stubGlobal('Worker', ProtocolWorker);
		new SolverClient();
		const [worker] = ProtocolWorker.created;
		expect(worker.url.pathname).toMatch(/\/solver\.worker\.ts$/);
		expect(worker.options).toEqual({ type: 'module' });
	});

	test('numbers requests from 1 and resolves each with its own reply', async () => {
		vi.stubGlobal('Worker', ProtocolWorker);
		const client = new SolverClient();
		const replies = await Promise.all([
			client.solve(SCRIPT, 'maximo_seguridad', 'esc-1'),
			client.solve('dominio x [0, inf]\nx >= 1', 'punto_medio'),
			client.solve(SCRIPT, 'minimo_esfuerzo')
		]);
		expect(replies.map((reply) => [reply.requestId, reply.escenarioId, reply.hasError])).toEqual([
			[1, 'esc-1', false],
			[2, undefined, true],
			[3, undefined, false]
		]);
		expect(ProtocolWorker.created[0].posted).toEqual([
			{ fs: SCRIPT, strategy: 'maximo_seguridad', requestId: 1, escenarioId: 'esc-1' },
			{ fs: 'dominio x [0, inf]\nx >= 1', strategy: 'punto_medio', requestId: 2 },
			{ fs: SCRIPT, strategy: 'minimo_esfuerzo', requestId: 3 }
		]);
		expect(ProtocolWorker.created[0].posted[1]).not.toHaveProperty('escenarioId');
	});

	test('reports the id of each request as it is posted', async () => {
		vi.stubGlobal('Worker', ProtocolWorker);
		const client = new SolverClient();
		const ids: number[] = [];
		const replies = await Promise.all([
			client.solve(SCRIPT, 'punto_medio', 'esc-1', (id) => ids.push(id)),
			client.solve(SCRIPT, 'punto_medio', undefined, (id) => ids.push(id))
		]);
		expect(ids).toEqual([1, 2]);
		expect(replies.map((reply) => reply.requestId)).toEqual(ids);
	});

	test('not-a-number slack survives the worker boundary', async () => {
		vi.stubGlobal('Worker', ProtocolWorker);
		const reply = await new SolverClient().solve('dominio x [0, 10]\nx / 0 >= 1', 'punto_medio');
		if (reply.hasError) throw new Error(reply.error);
		expect(reply.result.libertad[0].slack).toBeNaN();
		expect(reply.result.libertad[0]).toHaveProperty('label', undefined);
	});

	test('terminate ends the worker', () => {
		vi.stubGlobal('Worker', ProtocolWorker);
		new SolverClient().terminate();
		expect(ProtocolWorker.created[0].terminated).toBe(true);
	});

	test('a worker that fails to start fails the requests waiting for it', async () => {
		class BrokenWorker extends ProtocolWorker {
			postMessage(message: unknown) {
				this.posted.push(message);
			}
		}
		vi.stubGlobal('Worker', BrokenWorker);
		const client = new SolverClient();
		const waiting = [client.solve(SCRIPT, 'punto_medio', 'esc-1'), client.solve(SCRIPT, 'punto_medio')];
		ProtocolWorker.created[0].onerror?.({ message: 'Failed to load worker script' });
		expect(await Promise.all(waiting)).toEqual([
			{ hasError: true, requestId: 1, escenarioId: 'esc-1', error: 'Failed to load worker script' },
			{ hasError: true, requestId: 2, escenarioId: undefined, error: 'Failed to load worker script' }
		]);
	});
});
