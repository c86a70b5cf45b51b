// Start-up state of the root layout: the loading screen until the data root
// has loaded, then the pages. A failed load shows a message instead of
// loading forever.

export type BootStatus = 'loading' | 'ready' | 'failed';

export class BootState {
	status = $state<BootStatus>('loading');

	async start(initData: () => Promise<void>): Promise<void> {
		try {
			await initData();
			this.status = 'ready';
		} catch (error) {
			console.error('[RootLayout] initData error:', error);
			this.status = 'failed';
		}
	}
}
