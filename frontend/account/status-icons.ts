// The glyph of each sync status an account card shows.
import CircleAlert from '@lucide/svelte/icons/circle-alert';
import CircleCheck from '@lucide/svelte/icons/circle-check';
import RefreshCw from '@lucide/svelte/icons/refresh-cw';
import WifiOff from '@lucide/svelte/icons/wifi-off';
import type { StatusIcon } from './account-card';

export const STATUS_ICONS: Record<StatusIcon, typeof CircleAlert> = {
	'wifi-off': WifiOff,
	'circle-alert': CircleAlert,
	'refresh-cw': RefreshCw,
	'circle-check': CircleCheck
};
