import { afterEach, describe, expect, it } from 'vitest';
import { setInvoke } from './invoke';
import { openExternal } from './opener';
import { closeWindow, minimizeWindow, toggleMaximizeWindow } from './window';

type Call = [string, unknown];

function recordCalls(answer: (cmd: string) => unknown): Call[] {
	const calls: Call[] = [];
	setInvoke(async <T>(cmd: string, args?: Record<string, unknown>) => {
		calls.push([cmd, args]);
		const result = answer(cmd);
		if (result instanceof Error) throw result;
		return result as T;
	});
	return calls;
}

afterEach(() => setInvoke(null));

describe('window buttons', () => {
	it('minimise and close name the main window', async () => {
		const calls = recordCalls(() => null);
		await minimizeWindow();
		await closeWindow();
		expect(calls).toEqual([
			['plugin:window|minimize', { label: 'main' }],
			['plugin:window|close', { label: 'main' }]
		]);
	});

	it('maximise toggles, then waits for the window to change state', async () => {
		let maximized = false;
		let pendingAnswers = 0;
		const calls = recordCalls((cmd) => {
			if (cmd === 'plugin:window|toggle_maximize') pendingAnswers = 2;
			if (cmd !== 'plugin:window|is_maximized') return null;
			// The change shows only on the second question after the toggle.
			if (pendingAnswers > 0 && --pendingAnswers === 0) maximized = true;
			return maximized;
		});
		expect(await toggleMaximizeWindow()).toBe(true);
		expect(calls.map(([cmd]) => cmd)).toEqual([
			'plugin:window|is_maximized',
			'plugin:window|toggle_maximize',
			'plugin:window|is_maximized',
			'plugin:window|is_maximized'
		]);
	});

	it('a refused command fails silently', async () => {
		const calls = recordCalls((cmd) => new Error(`Command ${cmd} not allowed by ACL`));
		await expect(minimizeWindow()).resolves.toBeUndefined();
		await expect(closeWindow()).resolves.toBeUndefined();
		expect(await toggleMaximizeWindow()).toBeNull();
		expect(calls).toHaveLength(3);
		expect(calls[2][0]).toBe('plugin:window|is_maximized');
	});
});

describe('openExternal', () => {
	it('asks the opener for the address and passes its failure on', async () => {
		const calls = recordCalls((cmd) => (calls.length > 1 ? new Error('refused') : null));
		await openExternal('https://lab.zelbora.app');
		expect(calls).toEqual([['plugin:opener|open_url', { url: 'https://lab.zelbora.app' }]]);
		await expect(openExternal('file:///etc/passwd')).rejects.toThrow('refused');
	});
});

describe('call counts under automation', () => {
	it.each([
		['under automation: counted by command', true, { 'plugin:store|get': 2, 'plugin:store|set': 1 }],
		['otherwise: nothing exposed', false, undefined]
	])('%s', async (_name, webdriver, expected) => {
		const { exposeCallCountsToAutomation, invoke } = await import('./invoke');
		setInvoke(null);
		const shell = globalThis as { __ZELBORA__?: unknown };
		shell.__ZELBORA__ = { invoke: async () => null };
		const target: { __ZELBORA_CALLS__?: () => Record<string, number> } = {};
		exposeCallCountsToAutomation(target, webdriver);
		for (const cmd of ['plugin:store|get', 'plugin:store|set', 'plugin:store|get']) await invoke(cmd);
		expect(target.__ZELBORA_CALLS__?.()).toEqual(expected);
		delete shell.__ZELBORA__;
	});
});
