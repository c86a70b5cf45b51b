// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DOWNLOAD_FINISHED_EVENT, watchDownloads } from './download';
import type { ShellEvent } from './events';

type Handler = (event: ShellEvent<unknown>) => void;

let handlers: Handler[];
let unlistened: number;
let clicked: { href: string; download: string }[];

function report(payload: unknown) {
	for (const handler of handlers) handler({ event: DOWNLOAD_FINISHED_EVENT, id: 1, payload });
}

function installBridge() {
	(globalThis as { __ZELBORA__?: unknown }).__ZELBORA__ = {
		listen: async (event: string, handler: Handler) => {
			if (event === DOWNLOAD_FINISHED_EVENT) handlers.push(handler);
			return async () => {
				unlistened++;
			};
		}
	};
}

const settled = async (promise: Promise<void>) => {
	let state = 'waiting';
	promise.then(
		() => (state = 'written'),
		(error: Error) => (state = `failed: ${error.message}`)
	);
	await new Promise((done) => setTimeout(done, 0));
	return state;
};

beforeEach(() => {
	handlers = [];
	unlistened = 0;
	clicked = [];
	vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
		clicked.push({ href: this.href, download: this.download });
	});
	vi.spyOn(URL, 'revokeObjectURL');
});
afterEach(() => {
	delete (globalThis as { __ZELBORA__?: unknown }).__ZELBORA__;
	vi.restoreAllMocks();
});

describe('watchDownloads', () => {
	it.each([
		['resolves once the shell reports the file written', null, 'written'],
		['rejects with the reason the shell gives', 'Error opening file: Permission denied', 'failed: Error opening file: Permission denied']
	])('%s', async (_case, error, outcome) => {
		installBridge();
		const downloads = watchDownloads();
		await Promise.resolve();
		const saving = downloads.save('db_storage_2026-04-04.json', new Blob(['{}'], { type: 'application/json' }));
		expect(clicked).toHaveLength(1);
		expect(clicked[0].download).toBe('db_storage_2026-04-04.json');
		expect(clicked[0].href).toMatch(/^blob:/);
		expect(await settled(saving)).toBe('waiting');
		report({ url: clicked[0].href, error });
		expect(await settled(saving)).toBe(outcome);
		expect(URL.revokeObjectURL).toHaveBeenCalledWith(clicked[0].href);
	});

	it('waits through reports of other files and reports that do not read', async () => {
		installBridge();
		const downloads = watchDownloads();
		await Promise.resolve();
		const saving = downloads.save('a.json', new Blob(['1']));
		for (const payload of [null, 'texto', { url: 'blob:app://localhost/otra', error: null }, { url: clicked[0].href }, { url: clicked[0].href, error: 5 }])
			report(payload);
		expect(await settled(saving)).toBe('waiting');
		expect(URL.revokeObjectURL).not.toHaveBeenCalled();
		downloads.stop();
		expect(await settled(saving)).toBe('failed: stopped');
		await Promise.resolve();
		expect(unlistened).toBe(1);
	});

	it('without the shell a save fails at once and offers nothing', async () => {
		const downloads = watchDownloads();
		await new Promise((done) => setTimeout(done, 0));
		expect(await settled(downloads.save('a.json', new Blob(['1'])))).toBe('failed: shell bridge unavailable');
		expect(clicked).toHaveLength(0);
	});
});
