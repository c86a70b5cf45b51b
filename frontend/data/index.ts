// The data layer as pages use it: one data root, its change bus and store.
import { ChangeBus } from './change-bus';
import { DataRoot } from './data-root.svelte';
import { loadDeviceId } from './device-id';
import { PersistentStore } from './store';
import { runtimeSettings, SUPABASE_PUBLISHABLE_KEY, SUPABASE_URL } from '../frame/public-settings';
import { AuthManager } from '../sync/auth-manager.svelte';
import { AUTH_STORE_FILE, AuthSessionStorage } from '../sync/auth-session-storage';
import { BackendClient } from '../sync/backend-client';
import { connectivityMonitor } from '../sync/connectivity.svelte';
import { PollingSyncAdapter } from '../sync/polling-adapter';
import { pollIntervalFrom } from '../sync/poll-interval';
import { NoopSyncAdapter } from '../sync/sync-adapter';
import { openExternal } from '../native/opener';
import { exposeCallCountsToAutomation } from '../native/invoke';

export type * from './records';
export type { LegacySummary } from './legacy';
export type { ChangeEvent, ChangeAction, Feature, EntityFeature } from './change-bus';
export { FEATURE_CONFIG } from './change-bus';
export { newId } from './ids';
import { exposeClockToAutomation } from './clock.svelte';
export { now, simulatedClock, SimulatedClock } from './clock.svelte';
export { copyToClipboard } from './clipboard';
export { CopiedFeedback, COPIED_FEEDBACK_MS } from './copied-feedback.svelte';
export { scenarioHash } from './scenario-hash';
export { saveStatus } from './save-status.svelte';
export { THEMES, type Theme } from './themes';
export { applyTheme } from './preferences.svelte';
export { STORE_KEY_CODES } from './store';
export { checkRamo, checkScheduleEvent, checkSemester, checkStoredEscenario, checkTodo, NEUTRAL_COLOR, RECORD_CHECKS, safeColor } from './record-shape';
export type { SyncStatus } from './sync-router.svelte';
export { DataRoot, PLACEHOLDER_SEMESTER_NAME, type MockDataset } from './data-root.svelte';

export const deviceId = loadDeviceId();
export const changeBus = new ChangeBus(deviceId);
export const persistentStore = new PersistentStore();
export const dataRoot = new DataRoot(changeBus, persistentStore);
export const syncRouter = dataRoot.syncRouter;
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
	deviceId,
	// The user the sign-in manager holds: its session, renewed by the client.
	currentUser: (): { id: string } | null => authManager.user,
	online: () => connectivityMonitor.online,
	intervalMs: pollIntervalFrom(runtimeSettings().cloudSyncPollInterval),
	onAccountChange: () => syncRouter.forgetPushedSemesters()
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
