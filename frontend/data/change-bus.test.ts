import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChangeBus, type ChangeEvent } from './change-bus';

describe('ChangeBus', () => {
	afterEach(() => vi.restoreAllMocks());

	it('builds local events with the provided semester id', async () => {
		const bus = new ChangeBus('dev');
		bus.setSemesterIdProvider(() => 'sem-a');
		const seen: ChangeEvent[] = [];
		bus.subscribeAll((e) => void seen.push(e));
		bus.emit('preferences', 'updated', '__global__');
		bus.emit('ramos', 'created', 'r1', 'sem-b');
		await bus.settled();
		expect(seen).toMatchObject([
			{ feature: 'preferences', entityId: '__global__', semesterId: 'sem-a', deviceId: 'dev', origin: 'local' },
			{ feature: 'ramos', entityId: 'r1', semesterId: 'sem-b', action: 'created' }
		]);
		expect(seen[0]).not.toHaveProperty('payload');
		expect(typeof seen[0].timestamp).toBe('number');
	});

	it('delivers one event at a time in emit order', async () => {
		const bus = new ChangeBus('dev');
		const log: string[] = [];
		bus.subscribeAll(async (e) => {
			log.push(`start ${e.entityId}`);
			await new Promise((r) => setTimeout(r, 1));
			log.push(`end ${e.entityId}`);
		});
		bus.emit('todos', 'created', 'a');
		bus.emit('todos', 'updated', 'b');
		bus.emit('todos', 'deleted', 'c');
		await bus.settled();
		expect(log).toEqual(['start a', 'end a', 'start b', 'end b', 'start c', 'end c']);
	});

	it('logs a failing handler and still calls the next one', async () => {
		const bus = new ChangeBus('dev');
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const failure = new Error('boom');
		const second: string[] = [];
		bus.subscribeAll(() => {
			throw failure;
		});
		bus.subscribeAll((e) => void second.push(e.entityId));
		bus.emit('ramos', 'created', 'r1');
		bus.emit('ramos', 'created', 'r2');
		await bus.settled();
		expect(second).toEqual(['r1', 'r2']);
		expect(error).toHaveBeenCalledWith(
			'[ChangeBus] Handler falló para evento:',
			expect.objectContaining({ entityId: 'r1' }),
			failure
		);
	});

	it('loses events delivered before any subscription and reaches late subscribers before delivery', async () => {
		const bus = new ChangeBus('dev');
		bus.emit('ramos', 'created', 'lost');
		await bus.settled();
		bus.emit('ramos', 'created', 'kept');
		const seen: string[] = [];
		bus.subscribeAll((e) => void seen.push(e.entityId));
		await bus.settled();
		expect(seen).toEqual(['kept']);
	});

	it('filters by feature and unsubscribes', async () => {
		const bus = new ChangeBus('dev');
		const seen: string[] = [];
		const off = bus.subscribe('todos', (e) => void seen.push(e.entityId));
		bus.emit('ramos', 'created', 'r1');
		bus.emit('todos', 'created', 't1');
		await bus.settled();
		off();
		off();
		bus.emit('todos', 'created', 't2');
		await bus.settled();
		expect(seen).toEqual(['t1']);
	});

	it('hands a batch to its handlers in a task after the one that emitted it, after what was emitted before', async () => {
		const bus = new ChangeBus('dev');
		const seen: string[] = [];
		bus.subscribeAll((e) => void seen.push(e.entityId));
		bus.emit('schedule', 'updated', 'before');
		bus.emitBatch('schedule', 'created', ['a', 'b']);
		// Every promise reaction of the emitting task has run by then.
		for (let i = 0; i < 100; i++) await Promise.resolve();
		expect(seen).toEqual(['before']);
		await bus.settled();
		expect(seen).toEqual(['before', 'a', 'b']);
	});
});
