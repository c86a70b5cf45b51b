// A whole data layer with the polling adapter over an in-memory table, for tests of the sync engine.
import { afterEach, vi } from 'vitest';
import type { LegacyStorage } from '../../data/legacy';
import { createDataLayer } from '../../data/test/test-fixture';
import { lksPayloadKey, lksSeqKey } from '../bookkeeping-keys';
import { PollingSyncAdapter, type PollingOptions } from '../polling-adapter';
import { NoopSyncAdapter } from '../sync-adapter';
import type { SyncRouter } from '../sync-router.svelte';
import { FakeTable } from './fake-table';

export type DataLayer = ReturnType<typeof createDataLayer>;

export const course = (name: string, color = '#3b82f6') => ({ name, color });
export const todo = (text: string) => ({ text, body: '', completed: false, createdAt: 1 });

let adapters: PollingSyncAdapter[] = [];
let routers: SyncRouter[] = [];
afterEach(async () => {
	for (const adapter of adapters) adapter.disconnect();
	// Routers of earlier tests still watch the shared connectivity monitor: signed out, they stay put.
	for (const router of routers) await router.setAdapter(new NoopSyncAdapter());
	adapters = [];
	routers = [];
	vi.useRealTimers();
	vi.restoreAllMocks();
});

/** A data layer over that file, not loaded yet. */
export function unloaded(initial: Record<string, unknown>, legacy: LegacyStorage | null = null): DataLayer {
	vi.spyOn(console, 'log').mockImplementation(() => {});
	vi.spyOn(console, 'warn').mockImplementation(() => {});
	return createDataLayer(initial, { push: true, legacy });
}

export async function loaded(initial: Record<string, unknown>): Promise<DataLayer> {
	const layer = unloaded(initial);
	await layer.root.init();
	await layer.settled();
	return layer;
}

export function adapterFor(layer: DataLayer, table: FakeTable, userId = 'u1', options: Partial<PollingOptions> = {}) {
	const router = layer.router;
	const adapter = new PollingSyncAdapter({
		table,
		store: layer.store,
		bookkeeping: router.bookkeeping,
		deviceId: 'device-1',
		currentUser: () => ({ id: userId }),
		online: () => true,
		intervalMs: 500,
		onAccountChange: () => router.readPushedSemesters(),
		...options
	});
	adapters.push(adapter);
	routers.push(router);
	return adapter;
}

/** beforeSync runs once the data has loaded, before the adapter's first tick. */
export async function signedIn(
	initial: Record<string, unknown>,
	table = new FakeTable(),
	userId = 'u1',
	beforeSync?: (layer: DataLayer) => void,
	options: Partial<PollingOptions> = {}
) {
	const layer = await loaded(initial);
	beforeSync?.(layer);
	const router = layer.router;
	const adapter = adapterFor(layer, table, userId, options);
	await router.setAdapter(adapter);
	await layer.settled();
	return { ...layer, router, adapter, table };
}

/** What another device of the account writes. */
export const remote = (table: FakeTable, semester_id: string, feature: string, entity_id: string, payload: unknown, user_id = 'u1') =>
	table.put({ semester_id, feature: feature as never, entity_id, payload, user_id });

export const synced = (semesterId: string, feature: string, entityId: string, sequence: number, payload: unknown) => ({
	[lksSeqKey(semesterId, feature, entityId)]: sequence,
	[lksPayloadKey(semesterId, feature, entityId)]: payload
});

export const tombstones = (table: FakeTable, userId = 'u1') =>
	table.rows.filter((r) => r.user_id === userId && r.payload === null).map((r) => `${r.feature}:${r.entity_id}`);
export const courseNames = (pairs: unknown) => ((pairs ?? []) as [string, { name: string }][]).map(([, c]) => c.name).sort();
