// Builds a data layer over the in-memory store commands, for tests.
import { ChangeBus, type ChangeEvent } from '../change-bus';
import { DataRoot } from '../data-root.svelte';
import { SyncRouter } from '../../sync/sync-router.svelte';
import { setInvoke } from '../../native/invoke';
import { PersistentStore } from '../store';
import { createStoreStandIn } from './store-stand-in';
import type { LegacyStorage } from '../legacy';

/** Without `push`, changes are only persisted: the store holds no sync bookkeeping. */
export function createDataLayer(
	initial: Record<string, unknown> = {},
	{ push = false, legacy = null }: { push?: boolean; legacy?: LegacyStorage | null } = {}
) {
	const file = createStoreStandIn(initial);
	setInvoke(file.invoke);
	const bus = new ChangeBus('device-1');
	const store = new PersistentStore();
	const root: DataRoot = new DataRoot(bus, store, {
		persistAll: () => router.persist.persistAll(),
		forgetSynced: (records) => router.forgetSynced(records)
	}, legacy ?? undefined);
	const router: SyncRouter = new SyncRouter(root, bus, store);
	router.init().catch((error) => console.error('[SyncRouter] init error', error));
	if (!push) router.setPushStep(async () => {});
	const events: Pick<ChangeEvent, 'feature' | 'action' | 'entityId' | 'semesterId'>[] = [];
	bus.subscribeAll(({ feature, action, entityId, semesterId }) => {
		events.push({ feature, action, entityId, semesterId });
	});
	return { file, bus, store, root, router, events, settled: () => bus.settled() };
}
