// What the settings page's account card shows, and the cloud account deletion's dialog state.
import type { AuthUser } from '$data';
import { accountView } from '../account';

export interface SettingsAccountView {
	name: string;
	email: string;
	provider: string;
	avatarUrl: string | null;
}

export function settingsAccountView(user: AuthUser): SettingsAccountView {
	const { provider, avatarUrl } = accountView(user);
	const email = typeof user.email === 'string' ? user.email : '';
	const fullName = user.user_metadata?.full_name;
	const name = typeof fullName === 'string' && fullName !== '' ? fullName : email.split('@')[0] || 'Usuario';
	return { name, email, provider, avatarUrl };
}

export function lastSyncText(lastSyncAt: number | null): string {
	return lastSyncAt === null ? 'Nunca' : new Date(lastSyncAt).toLocaleString();
}

export const DELETE_FAILED_MESSAGE = 'No se pudo eliminar la cuenta. Inténtalo de nuevo.';

/** The "Eliminar cuenta" dialog: a failed deletion keeps it open with a short error. */
export class AccountDeletion {
	open = $state(false);
	running = $state(false);
	error = $state<string | null>(null);

	constructor(
		private readonly deleteCloudData: () => Promise<boolean>,
		private readonly reload: () => void
	) {}

	show(): void {
		this.error = null;
		this.open = true;
	}

	close(): void {
		if (!this.running) this.open = false;
	}

	async confirm(): Promise<void> {
		if (this.running) return;
		this.running = true;
		this.error = null;
		let deleted = false;
		try {
			deleted = await this.deleteCloudData();
		} catch (error) {
			console.error('[AccountDeletion] deletion failed:', error);
		}
		this.running = false;
		if (!deleted) {
			this.error = DELETE_FAILED_MESSAGE;
			return;
		}
		this.open = false;
		this.reload();
	}
}
