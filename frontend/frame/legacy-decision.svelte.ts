// The two buttons of the previous-version dialog: both end any backup kept in the
// cloud for the signed-in user, then take the data over or drop it.

export interface LegacyDecider {
	afterLegacyDecision(choice: 'migrate' | 'discard'): Promise<void>;
}

export class LegacyDecision {
	loading = $state(false);

	constructor(private readonly root: LegacyDecider) {}

	async decide(choice: 'migrate' | 'discard'): Promise<void> {
		if (this.loading) return;
		this.loading = true;
		try {
			await this.root.afterLegacyDecision(choice);
		} catch (error) {
			console.error('[LegacyMigration] decision failed:', error);
		} finally {
			this.loading = false;
		}
	}
}
