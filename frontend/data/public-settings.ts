// Public settings. The backend address and key and the two flags are compiled
// in; the poll interval and the lab site are read from /_app/env.js, which the
// start page loads before the front end starts.
import { env } from '$env/dynamic/public';
import {
	PUBLIC_DESKTOP_BUILD,
	PUBLIC_SHOW_DEV_TOOLS,
	PUBLIC_SUPABASE_PUBLISHABLE_KEY,
	PUBLIC_SUPABASE_URL
} from '$env/static/public';

export const SUPABASE_URL = PUBLIC_SUPABASE_URL;
export const SUPABASE_PUBLISHABLE_KEY = PUBLIC_SUPABASE_PUBLISHABLE_KEY;
export const SHOW_DEV_TOOLS = PUBLIC_SHOW_DEV_TOOLS === 'true';
export const DESKTOP_BUILD = PUBLIC_DESKTOP_BUILD === 'true';

/** Run-time settings, read when asked so the values of /_app/env.js apply. */
export function runtimeSettings(): { cloudSyncPollInterval: string; zelboraLabUrl: string } {
	return {
		cloudSyncPollInterval: env.PUBLIC_CLOUD_SYNC_POLL_INTERVAL ?? '',
		zelboraLabUrl: env.PUBLIC_ZELBORA_LAB_URL ?? ''
	};
}
