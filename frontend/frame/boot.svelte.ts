// Start-up state of the root layout: the loading screen until the data root
// has loaded, then the pages. A failed load shows a message instead of
// loading forever.

export type BootStatus = 'loading' | 'ready' | 'failed';

/** How the boot reaches the browser: the next animation frame and the surface colour showing. */
export interface BootPage {
	nextFrame(callback: () => void): void;
	baseColor(): string;
}

const browserPage: BootPage = {
	nextFrame: (callback) => requestAnimationFrame(callback),
	baseColor: () => getComputedStyle(document.documentElement).getPropertyValue('--color-base-100').trim()
};

export class BootState {
	status = $state<BootStatus>('loading');
	/** The browser's theme colour (the theme-color meta). */
	themeColor = $state('#ffffff');

	/**
	 * Loads the data and takes the theme colour once, one frame after the first
	 * render, from whichever theme shows then: the loading screen's light values
	 * when the stored theme is not applied yet, else the stored theme's. Later
	 * theme changes leave it.
	 */
	async start(initData: () => Promise<void>, page: BootPage = browserPage): Promise<void> {
		page.nextFrame(() => (this.themeColor = page.baseColor()));
		try {
			await initData();
			this.status = 'ready';
		} catch (error) {
			console.error('[RootLayout] initData error:', error);
			this.status = 'failed';
		}
	}
}
