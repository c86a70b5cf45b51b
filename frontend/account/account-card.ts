// What the account card shows, decided from the signed-in user and the sync status.
import type { AuthUser } from '$data';

export interface AccountView {
	name: string;
	emailLine: string;
	provider: string;
	avatarUrl: string | null;
}

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export function accountView(user: AuthUser): AccountView {
	const email = text(user.email);
	const beforeAt = email ? email.split('@')[0] : '';
	return {
		name: text(user.user_metadata?.full_name) ?? (beforeAt || 'Invitado'),
		emailLine: email ?? 'Sin sesión activa',
		provider: text(user.app_metadata?.provider) ?? 'github',
		avatarUrl: text(user.user_metadata?.avatar_url)
	};
}

export type StatusIcon = 'wifi-off' | 'circle-alert' | 'refresh-cw' | 'circle-check';
export type StatusTone = 'warning' | 'neutral' | 'success' | 'error';

export interface StatusBadge {
	label: string;
	tone: StatusTone;
	icon: StatusIcon;
	turning: boolean;
}

const STATUS_BADGES: Record<string, StatusBadge> = {
	offline: { label: 'Sin conexión', tone: 'warning', icon: 'wifi-off', turning: false },
	disconnected: { label: 'No sincronizado', tone: 'neutral', icon: 'circle-alert', turning: false },
	connecting: { label: 'Conectando...', tone: 'warning', icon: 'refresh-cw', turning: true },
	syncing: { label: 'Sincronizando...', tone: 'warning', icon: 'refresh-cw', turning: true },
	idle: { label: 'Sincronizado', tone: 'success', icon: 'circle-check', turning: false },
	error: { label: 'Error', tone: 'error', icon: 'circle-alert', turning: false }
};

/** The badge of a sync status; a value outside the table shows as "disconnected". */
export function statusBadge(status: string): StatusBadge {
	return Object.hasOwn(STATUS_BADGES, status) ? STATUS_BADGES[status] : STATUS_BADGES.disconnected;
}

export type ProviderIconName = 'mdi:github' | 'mdi:google' | 'ic:baseline-discord';

/** The provider badge's logo and colours; an unknown provider has no logo and GitHub's colours. */
export function providerBadge(provider: string): { icon: ProviderIconName | null; style: 'github' | 'google' | 'discord' } {
	if (provider === 'google') return { icon: 'mdi:google', style: 'google' };
	if (provider === 'discord') return { icon: 'ic:baseline-discord', style: 'discord' };
	return { icon: provider === 'github' ? 'mdi:github' : null, style: 'github' };
}

export const SIGN_IN_BUTTONS = [
	{ provider: 'github', label: 'GitHub', icon: 'mdi:github' },
	{ provider: 'google', label: 'Google', icon: 'mdi:google' },
	{ provider: 'discord', label: 'Discord', icon: 'mdi:discord' }
] as const;
