import { redirect } from '@sveltejs/kit';
import { SHOW_DEV_TOOLS } from '../../data/public-settings';

// The developer tools are switched off in this build: their address leads home.
export function load() {
	if (!SHOW_DEV_TOOLS) redirect(307, '/');
}
