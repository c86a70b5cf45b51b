import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChangeEvent } from '../data/change-bus';
import { createDataLayer } from '../data/test/test-fixture';
import { ConnectivityMonitor } from './connectivity.svelte';
import { NoopSyncAdapter, type PushResult, type SyncAdapter } from './sync-adapter';

class RecordingAdapter implements SyncAdapter {
	readonly id = 'polling' as const;
	connected = false;
	pushed: ChangeEvent[] = [];
	answer: (event: ChangeEvent) => PushResult = () => ({ accepted: true, serverSequence: 1 });
	connectError: Error | null = null;
	connects = 0;
	async connect() {
		this.connects += 1;
		if (this.connectError) throw this.connectError;
		this.connected = true;
	}
	disconnect() {
		this.connected = false;
	}
	async push(event: ChangeEvent) {
		this.pushed.push(event);
		return this.answer(event);
	}
	async pull(watermark: number) {
		return { changes: [], watermark };
	}
	onRemoteChanges() {
		return () => {};
	}
	async simulateReceiveEvents() {}
}

const base = { ACT: 'a', SEM: [['a', { name: 'A' }]], a_RMS: [['r1', { name: 'Cálculo', color: '#3b82f6' }]] };

async function start(initial: Record<string, unknown> = base) {
	vi.spyOn(console, 'log').mockImplementation(() => {});
	const layer = createDataLayer(initial, { push: true });
	await layer.root.init();
	await layer.settled();
	return layer;
}

afterEach(() => {
	vi.useRealTimers();
	vi.restoreAllMocks();
});

describe('status rule', () => {
	it.each([
		['noop', 'disconnected'],
		['polling', 'idle']
	] as const)('an error message clears after 5000 ms (%s adapter) to %s', async (kind, after) => {
		const { router } = await start();
		if (kind === 'polling') await router.setAdapter(new RecordingAdapter());
		vi.useFakeTimers();
		router._setStatus('error', 'boom');
		expect([router.status, router.lastErrorMessage]).toEqual(['error', 'boom']);
		vi.advanceTimersByTime(4000);
		router._setStatus('error', 'again');
		vi.advanceTimersByTime(4999);
		expect(router.status).toBe('error');
		vi.advanceTimersByTime(1);
		expect([router.status, router.lastErrorMessage]).toEqual([after, null]);
	});

	it('an error without message stays; another status cancels the timer', async () => {
		const { router } = await start();
		vi.useFakeTimers();
		router._setStatus('error');
		vi.advanceTimersByTime(10000);
		expect(router.status).toBe('error');
		router._setStatus('error', 'x');
		router._setStatus('syncing');
		vi.advanceTimersByTime(10000);
		expect([router.status, router.lastErrorMessage]).toEqual(['syncing', null]);
	});
});

describe('push step', () => {
	it.each([
		['a course of a never-pushed semester sends the semester row first', 'course', ['semesters:a:created', 'ramos:r1:updated']],
		['a rename of a never-pushed semester sends its row', 'rename', ['semesters:a:updated']]
	])('%s', async (_name, change, pushes) => {
		const { root, router, file, settled } = await start();
		const adapter = new RecordingAdapter();
		await router.setAdapter(adapter);
		if (change === 'course') root.ramos.update('r1', { name: 'Cálculo II', color: '#3b82f6' });
		else root.rename('a', 'B');
		await settled();
		expect(adapter.pushed.map((e) => `${e.feature}:${e.entityId}:${e.action}`)).toEqual(pushes);
		expect(file.contents().PSH).toEqual(['a']);
		expect(router.status).toBe('idle');
		expect(router.lastSyncAt).not.toBeNull();
	});

	it('an empty new semester is not pushed; a rejected change with a conflict is logged', async () => {
		const { root, router, file, settled } = await start({ ...base, PSH: ['a'] });
		const adapter = new RecordingAdapter();
		await router.setAdapter(adapter);
		await root.add('Nuevo');
		await settled();
		expect(adapter.pushed).toEqual([]);
		await root.select('a');
		await settled();
		const conflict = { entityId: 'r1', feature: 'ramos', semesterId: 'a', localPayload: null, serverPayload: { name: 'X' }, lastKnownSequence: 1, serverSequence: 2 } as const;
		adapter.answer = () => ({ accepted: false, serverSequence: 2, conflict });
		root.ramos.remove('r1');
		await settled();
		expect(file.contents().ZELBORA_V2_UNRESOLVED_CONFLICTS).toEqual([conflict]);
	});

	it('a failed request leaves lastSyncAt alone', async () => {
		const { root, router, settled } = await start({ ...base, PSH: ['a'] });
		const adapter = new RecordingAdapter();
		adapter.answer = () => ({ accepted: false, serverSequence: 0, failed: true });
		await router.setAdapter(adapter);
		root.ramos.update('r1', { name: 'X', color: '#3b82f6' });
		await settled();
		expect(adapter.pushed).toHaveLength(1);
		expect(router.lastSyncAt).toBeNull();
	});
});

describe('adapter switch and connectivity', () => {
	it('a failing connect sets "error" with its message; switching back settles on "idle"', async () => {
		const { router } = await start();
		vi.spyOn(console, 'warn').mockImplementation(() => {});
		const adapter = new RecordingAdapter();
		adapter.connectError = new Error('sin red');
		await router.setAdapter(adapter);
		expect([router.status, router.lastErrorMessage]).toEqual(['error', 'sin red']);
		await router.setAdapter(new NoopSyncAdapter());
		expect(router.status).toBe('idle');
	});

	it('offline stays while offline; the network coming back connects the polling adapter', async () => {
		const layer = createDataLayer(base, { push: true });
		await layer.root.init();
		const monitor = new ConnectivityMonitor(null);
		// A router of its own, over the same data, watching this monitor.
		const { SyncRouter } = await import('./sync-router.svelte');
		const router = new SyncRouter(layer.root, layer.bus, layer.store, monitor);
		vi.spyOn(console, 'log').mockImplementation(() => {});
		await router.init();
		expect(router.status).toBe('disconnected');
		monitor.set(false);
		expect(router.status).toBe('offline');
		const adapter = new RecordingAdapter();
		await router.setAdapter(adapter);
		expect(router.status).toBe('offline');
		monitor.set(true);
		expect(router.status).toBe('connecting');
		await vi.waitFor(() => expect(router.status).toBe('idle'));
		expect(adapter.connects).toBe(2);
	});
});
