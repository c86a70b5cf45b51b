import { afterEach, describe, expect, it, vi } from 'vitest';
import { DeveloperTaps, formatSize, listAppDataFolder } from './settings.svelte';

afterEach(() => vi.useRealTimers());

describe('formatSize', () => {
	it.each([
		[0, '0 B'],
		[1023, '1023 B'],
		[1024, '1.0 KB'],
		[1536, '1.5 KB'],
		[1048575, '1024.0 KB'],
		[1048576, '1.0 MB']
	])('%i', (bytes, text) => expect(formatSize(bytes)).toBe(text));
});

describe('DeveloperTaps', () => {
	it('six taps, a pause over 2 s, then seven quick taps: shown at the seventh', () => {
		vi.useFakeTimers();
		const taps = new DeveloperTaps();
		for (let i = 0; i < 6; i++) taps.tap();
		vi.advanceTimersByTime(2001);
		expect(taps.count).toBe(0);
		for (let i = 0; i < 6; i++) {
			taps.tap();
			vi.advanceTimersByTime(1999);
		}
		expect(taps.unlocked).toBe(false);
		taps.tap();
		expect([taps.unlocked, taps.count]).toEqual([true, 0]);
		taps.dispose();
	});

	it('taps spaced over 2 s apart never unlock', () => {
		vi.useFakeTimers();
		const taps = new DeveloperTaps();
		for (let i = 0; i < 20; i++) {
			taps.tap();
			vi.advanceTimersByTime(2001);
		}
		expect(taps.unlocked).toBe(false);
	});
});

describe('listAppDataFolder', () => {
	it('lists entries in order with sizes of files, a failed size left blank', async () => {
		const calls: string[] = [];
		const invoke = (async (cmd: string, args?: Record<string, unknown>) => {
			calls.push(cmd);
			if (cmd === 'plugin:path|resolve_directory') return '/data';
			if (cmd === 'plugin:fs|read_dir')
				return [
					{ name: 'zelbora.json', isFile: true, isDirectory: false },
					{ name: 'webview', isFile: false, isDirectory: true },
					{ name: 'roto.bin', isFile: true, isDirectory: false }
				];
			if (cmd === 'plugin:path|join') return (args!.paths as string[]).join('/');
			if (cmd === 'plugin:fs|size') {
				if (args!.path === '/data/roto.bin') throw new Error('gone');
				return 1536;
			}
			throw new Error(cmd);
		}) as never;
		expect(await listAppDataFolder(invoke)).toEqual([
			{ name: 'zelbora.json', isFile: true, isDirectory: false, sizeBytes: 1536 },
			{ name: 'webview', isFile: false, isDirectory: true, sizeBytes: null },
			{ name: 'roto.bin', isFile: true, isDirectory: false, sizeBytes: null }
		]);
	});
});
