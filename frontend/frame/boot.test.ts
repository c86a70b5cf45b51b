import { describe, expect, it, vi } from 'vitest';
import { applyTheme } from '../data/preferences.svelte';
import { BootState, type BootPage } from './boot.svelte';
import { themeTokens, type ThemeId } from '../ui/theme-tokens';

const LIGHT = 'oklch(100% 0 0)';
const DARK = 'oklch(25.33% .016 252.42)';

/** A page whose animation frames run when the test says, with a root element whose class picks the theme. */
function controlledPage() {
	const classes = new Set<string>();
	const root = {
		classList: { add: (c: string) => classes.add(c), remove: (c: string) => classes.delete(c) }
	} as unknown as Element;
	const frames: (() => void)[] = [];
	const page: BootPage = {
		nextFrame: (callback) => frames.push(callback),
		baseColor: () => {
			const theme = ([...classes][0] ?? 'light') as ThemeId;
			return themeTokens(theme).find(([name]) => name === '--color-base-100')![1];
		}
	};
	const runFrame = () => frames.splice(0).forEach((callback) => callback());
	return { root, page, frames, runFrame };
}

/** A data load that applies the stored theme when the test lets the store answer. */
function controlledLoad(root: Element, storedTheme: string) {
	let answer!: () => void;
	const initData = () =>
		new Promise<void>((resolve) => (answer = resolve)).then(() => applyTheme(storedTheme, root));
	return { initData, answer: () => answer() };
}

describe('boot', () => {
	it('stays loading until the data root has loaded, then is ready', async () => {
		const boot = new BootState();
		const { page } = controlledPage();
		let finish!: () => void;
		const started = boot.start(() => new Promise<void>((resolve) => (finish = resolve)), page);
		await Promise.resolve();
		expect(boot.status).toBe('loading');
		finish();
		await started;
		expect(boot.status).toBe('ready');
	});

	it('reports a failed load instead of loading forever', async () => {
		const log = vi.spyOn(console, 'error').mockImplementation(() => {});
		const boot = new BootState();
		await boot.start(() => Promise.reject(new Error('store unreadable')), controlledPage().page);
		expect(boot.status).toBe('failed');
		expect(log).toHaveBeenCalledWith('[RootLayout] initData error:', expect.any(Error));
		log.mockRestore();
	});

	it.each([
		['the frame comes before the store answers', 'frame', 'dark', LIGHT],
		['the store answers before the frame', 'store', 'dark', DARK],
		['the frame comes first, stored nord', 'frame', 'nord', LIGHT],
		['the store answers first, stored nord', 'store', 'nord', 'oklch(29% .02 260)']
	] as const)('theme colour when %s', async (_, first, storedTheme, expected) => {
		const { root, page, frames, runFrame } = controlledPage();
		const load = controlledLoad(root, storedTheme);
		const boot = new BootState();
		const started = boot.start(load.initData, page);
		expect([boot.themeColor, frames.length]).toEqual(['#ffffff', 1]);
		if (first === 'frame') runFrame();
		load.answer();
		await started;
		if (first === 'store') runFrame();
		expect([boot.status, boot.themeColor]).toEqual(['ready', expected]);

		// Taken once: a later theme change and later frames leave it.
		applyTheme('sakura', root);
		runFrame();
		expect([boot.themeColor, frames.length]).toEqual([expected, 0]);
	});
});
