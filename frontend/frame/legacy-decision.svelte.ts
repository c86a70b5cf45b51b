// The two buttons of the previous-version dialog: both end any backup kept in the
// cloud for the signed-in user, then take the data over or drop it.

export interface LegacyDecider {
	afterLegacyDecision(choice: 'migrate' | 'discard'): Promise<void>;
}

/** The parts of the backend client the decision uses. */
export interface LegacyBackend {
	auth: { getUser(): Promise<{ data: { user: { id: string } | null } }> };
	deleteLegacyBackups(userId: string): Promise<unknown>;
	signOut(): Promise<unknown>;
}

export class LegacyDecision {
	loading = $state(false);

	constructor(
		private readonly root: LegacyDecider,
		private readonly backend: LegacyBackend
	) {}

	async decide(choice: 'migrate' | 'discard'): Promise<void> {
		if (this.loading) return;
		this.loading = true;
		try {
			await this.endCloudBackup();
			await this.root.afterLegacyDecision(choice);
		} catch (error) {
			console.error('[LegacyMigration] decision failed:', error);
		} finally {
			this.loading = false;
		}
	}

	// A backend that cannot be reached must not keep the user from their data.
	private async endCloudBackup(): Promise<void> {
		try {
			const { data } = await this.backend.auth.getUser();
			if (!data.user) return;
			await this.backend.deleteLegacyBackups(data.user.id);
			await this.backend.signOut();
		} catch (error) {
			console.error('[LegacyMigration] backup removal failed:', error);
		}
	}
}
