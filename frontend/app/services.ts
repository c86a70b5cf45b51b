// The objects the program runs on, built and wired once: the data root over the store file, the
// change bus, the sync router and the sign-in manager with its backend client. `$data` names this
// module: the sections take the data layer's exports and these objects from one place.
import { ChangeBus } from '../data/change-bus';
import { exposeClockToAutomation } from '../data/clock.svelte';
import { DataRoot } from '../data/data-root.svelte';
import { loadDeviceId } from '../data/device-id';
import { runtimeSettings, SUPABASE_PUBLISHABLE_KEY, SUPABASE_URL } from '../data/public-settings';
import { PersistentStore } from '../data/store';
import { AuthManager } from '../sync/auth-manager.svelte';
import { AUTH_STORE_FILE, AuthSessionStorage } from '../sync/auth-session-storage';
import { BackendClient } from '../sync/backend-client';
import { connectivityMonitor } from '../sync/connectivity.svelte';
import { PollingSyncAdapter } from '../sync/polling-adapter';
import { pollIntervalFrom } from '../sync/poll-interval';
import { SyncRouter } from '../sync/sync-router.svelte';
import { NoopSyncAdapter } from '../sync/sync-adapter';
import { openExternal } from '../native/opener';
import { exposeCallCountsToAutomation } from '../native/invoke';

export * from '../data';
export type { AuthUser, Provider } from '../sync/auth-manager.svelte';

export const deviceId = loadDeviceId();
export const changeBus = new ChangeBus(deviceId);
export const persistentStore = new PersistentStore();
export const dataRoot: DataRoot = new DataRoot(changeBus, persistentStore, {
	persistAll: () => syncRouter.persist.persistAll(),
	forgetSynced: (records) => syncRouter.forgetSynced(records)
});
export const syncRouter: SyncRouter = new SyncRouter(dataRoot, changeBus, persistentStore);
syncRouter.init().catch((error) => console.error('[SyncRouter] init error', error));
export const preferences = dataRoot.preferences;

export const backendClient = new BackendClient({
	url: SUPABASE_URL,
	key: SUPABASE_PUBLISHABLE_KEY,
	storage: new AuthSessionStorage(new PersistentStore(AUTH_STORE_FILE))
});
const signedOutAdapter = new NoopSyncAdapter();
const signedInAdapter = new PollingSyncAdapter({
	table: backendClient,
	store: persistentStore,
	bookkeeping: syncRouter.bookkeeping,
	deviceId,
	// The user the sign-in manager holds: its session, renewed by the client.
	currentUser: (): { id: string } | null => authManager.user,
	online: () => connectivityMonitor.online,
	intervalMs: pollIntervalFrom(runtimeSettings().cloudSyncPollInterval),
	onAccountChange: () => syncRouter.readPushedSemesters()
});
export const authManager = new AuthManager(
	backendClient,
	(user): Promise<void> => syncRouter.setAdapter(user ? signedInAdapter : signedOutAdapter),
	openExternal
);
authManager.start().catch((error) => console.error('[AuthManager] start error', error));

exposeClockToAutomation();
exposeCallCountsToAutomation();

/** Loads the data root; awaited once by the root layout before the sections show. */
export function initData(): Promise<void> {
	return dataRoot.init();
}

/** Deletes every key of the store file, cloud sync stopped first; callers reload the page afterwards. */
export function clearStore(): Promise<void> {
	return syncRouter.clearLocalData();
}
