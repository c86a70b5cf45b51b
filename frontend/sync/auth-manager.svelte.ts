// The signed-in state the account cards show, and sign-in, sign-out and
// account deletion. On every change of the state it calls its adapter choice,
// which points the sync engine at the user (or at nobody).
import type { User } from '@supabase/auth-js';
import type { BackendClient } from './backend-client';

export type AuthUser = User;
export type Provider = 'github' | 'google' | 'discord';
export const PROVIDERS: readonly Provider[] = ['github', 'google', 'discord'];
export const AUTH_CALLBACK = 'zelbora://auth-callback';

/** Switches the sync engine for the signed-in user, or for no one; awaited. */
export type AdapterChoice = (user: AuthUser | null) => Promise<void>;

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The sign-in service's answer for a token whose account was deleted (on another device, say). */
const userGone = (error: unknown) => (error as { code?: unknown } | null)?.code === 'user_not_found';

export class AuthManager {
	user = $state<AuthUser | null>(null);
	/** True until the first user lookup has answered. */
	isLoading = $state(true);
	private started: Promise<void> | null = null;
	private checking: Promise<void> | null = null;

	constructor(
		private readonly client: BackendClient,
		private readonly chooseAdapter: AdapterChoice,
		private readonly openExternal: (url: string) => Promise<void>
	) {}

	get isAuthenticated(): boolean {
		return this.user !== null;
	}

	/** Runs once: user lookup, adapter choice, then follows the client's announcements. */
	start(): Promise<void> {
		this.started ??= this.run();
		return this.started;
	}

	private async run(): Promise<void> {
		try {
			const { data, error } = await this.client.auth.getUser();
			this.user = data.user ?? null;
			// Before the subscription, whose first announcement would bring the saved session back.
			if (userGone(error)) await this.signOutGoneUser();
		} catch (error) {
			// The session file could not be read: start signed out rather than loading for good.
			console.error('[AuthManager] user lookup error:', messageOf(error));
		}
		this.isLoading = false;
		await this.chooseAdapter(this.user);
		this.client.auth.onAuthStateChange(async (_event, session) => {
			this.user = session?.user ?? null;
			await this.chooseAdapter(this.user);
		});
		this.client.onTokenRefused(() => this.checkUser());
	}

	/**
	 * A refused token asks the sign-in service about the user, one question at a time. A token
	 * refused for another reason (run out, a clock set wrong) leaves the device signed in; the
	 * sign-in client itself drops a session the service no longer has.
	 */
	private checkUser(): Promise<void> {
		this.checking ??= (async () => {
			try {
				const { error } = await this.client.auth.getUser();
				if (userGone(error) && this.user !== null) await this.signOutGoneUser();
			} catch (error) {
				console.error('[AuthManager] user lookup error:', messageOf(error));
			} finally {
				this.checking = null;
			}
		})();
		return this.checking;
	}

	/** Signed out as after a refused renewal; the local data stays, and sync stops. */
	private async signOutGoneUser(): Promise<void> {
		console.warn('[AuthManager] the account no longer exists: signed out');
		await this.logout();
		this.user = null;
	}

	/** Opens the provider's sign-in in the system browser; the callback finishes it. */
	async loginWith(provider: Provider): Promise<void> {
		try {
			const { data, error } = await this.client.auth.signInWithOAuth({
				provider,
				options: { redirectTo: AUTH_CALLBACK, skipBrowserRedirect: true }
			});
			if (error) {
				console.error('Login error:', error.message);
				return;
			}
			if (data.url) await this.openExternal(data.url);
		} catch (error) {
			console.error('Login error:', messageOf(error));
		}
	}

	async logout(): Promise<void> {
		try {
			const { error } = await this.client.signOut();
			// The service was not reached: the session was removed locally, unannounced.
			if (error) {
				this.user = null;
				await this.chooseAdapter(null);
			}
		} catch (error) {
			console.error('Logout error:', messageOf(error));
		}
	}

	/**
	 * Deletes the account and its cloud data, then signs out. A failed deletion is
	 * logged and leaves the user signed in; the answer says whether it was done.
	 */
	async deleteCloudData(): Promise<boolean> {
		const { failure } = await this.client.deleteOwnUser();
		if (failure) {
			console.error('[AuthManager] delete_own_user error:', failure.message);
			return false;
		}
		await this.logout();
		return true;
	}
}
