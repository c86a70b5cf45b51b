import { describe, expect, it, vi } from 'vitest';
import { BootState } from './boot.svelte';

describe('boot', () => {
	it('stays loading until the data root has loaded, then is ready', async () => {
		const boot = new BootState();
		let finish!: () => void;
		const started = boot.start(() => new Promise<void>((resolve) => (finish = resolve)));
		await Promise.resolve();
		expect(boot.status).toBe('loading');
		finish();
		await started;
		expect(boot.status).toBe('ready');
	});

	it('reports a failed load instead of loading forever', async () => {
		const log = vi.spyOn(console, 'error').mockImplementation(() => {});
		const boot = new BootState();
		await boot.start(() => Promise.reject(new Error('store unreadable')));
		expect(boot.status).toBe('failed');
		expect(log).toHaveBeenCalledWith('[RootLayout] initData error:', expect.any(Error));
		log.mockRestore();
	});
});
