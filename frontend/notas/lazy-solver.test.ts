import { describe, expect, test } from 'vitest';
import type { SolveReply } from '$solver/client';
import { LazySolver, type StartedSolver } from './lazy-solver';

function startCounter() {
	const started: { terminated: boolean; asked: string[] }[] = [];
	const start = (): StartedSolver => {
		const solver = { terminated: false, asked: [] as string[] };
		started.push(solver);
		return {
			solve(fs, _strategy, escenarioId, onPosted) {
				solver.asked.push(fs);
				onPosted?.(solver.asked.length);
				return Promise.resolve({ hasError: true, requestId: solver.asked.length, escenarioId, error: 'x' });
			},
			terminate: () => (solver.terminated = true)
		};
	};
	return { started, start };
}

describe('the solver starts with the first request', () => {
	test('none before it, one for all requests after it, ended with the page', async () => {
		const { started, start } = startCounter();
		const lazy = new LazySolver(start);
		expect(started).toHaveLength(0);
		await lazy.solve('a', 'punto_medio');
		await lazy.solve('b', 'punto_medio');
		expect(started.map((s) => s.asked)).toEqual([['a', 'b']]);
		lazy.terminate();
		expect(started[0].terminated).toBe(true);
	});

	test('a page that asked nothing ends without starting one', () => {
		const { started, start } = startCounter();
		new LazySolver(start).terminate();
		expect(started).toHaveLength(0);
	});

	test('a solver that cannot start: logged once, each request fails at once with its own id', async () => {
		const logged: unknown[] = [];
		let tries = 0;
		const lazy = new LazySolver(() => {
			tries++;
			throw new Error('Sin workers');
		}, (error) => logged.push(error));
		const posted: number[] = [];
		const replies: SolveReply[] = [
			await lazy.solve('a', 'punto_medio', 'e1', (id) => posted.push(id)),
			await lazy.solve('b', 'punto_medio', undefined, (id) => posted.push(id))
		];
		expect(replies).toEqual([
			{ hasError: true, requestId: 1, escenarioId: 'e1', error: 'Sin workers' },
			{ hasError: true, requestId: 2, escenarioId: undefined, error: 'Sin workers' }
		]);
		expect([posted, tries, logged.length]).toEqual([[1, 2], 1, 1]);
		lazy.terminate();
	});
});
