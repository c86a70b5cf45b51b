import { afterEach, describe, expect, test } from 'vitest';
import { setInvoke } from '../native/invoke';
import { PersistentStore } from '../data/store';
import { createStoreStandIn } from '../data/test/store-stand-in';
import { AUTH_STORE_FILE, AuthSessionStorage } from './auth-session-storage';

afterEach(() => setInvoke(null));

// A stand-in shell whose auth file starts with the given keys.
function shellWith(initial: Record<string, unknown>) {
	const shell = createStoreStandIn();
	setInvoke(shell.invoke);
	return { shell, ready: (async () => {
		const store = new PersistentStore(AUTH_STORE_FILE);
		for (const [key, value] of Object.entries(initial)) await store.save(key, value);
		shell.calls.length = 0;
	})() };
}

const commands = (calls: { cmd: string }[]) => calls.map((c) => c.cmd);

describe('AuthSessionStorage', () => {
	test('concurrent first uses share one fill; later reads come from memory', async () => {
		const { shell, ready } = shellWith({ 'sb-127-auth-token': '{"access_token":"a"}', other: null });
		await ready;
		const storage = new AuthSessionStorage(new PersistentStore(AUTH_STORE_FILE));
		const answers = await Promise.all([storage.getItem('sb-127-auth-token'), storage.getItem('sb-127-auth-token')]);
		expect(answers).toEqual(['{"access_token":"a"}', '{"access_token":"a"}']);
		// The store reads the whole file at opening, so the fill's reads need no call each.
		expect(commands(shell.calls)).toEqual(['plugin:store|load', 'plugin:store|entries', 'plugin:store|keys']);
		expect(shell.calls[0].args).toEqual({ path: 'zelbora-auth.json', options: { autoSave: 100 } });

		shell.calls.length = 0;
		expect(await storage.getItem('sb-127-auth-token')).toBe('{"access_token":"a"}');
		expect(shell.calls).toEqual([]);
	});

	test.each([
		// Its first read comes from the store's reading at opening.
		['a key absent from the file', 'missing', null, []],
		// Read once by the fill already, so the store is asked again.
		['a key whose value is null', 'other', null, ['plugin:store|get']]
	])('%s reads the file and answers null', async (_, key, answer, after) => {
		const { shell, ready } = shellWith({ other: null });
		await ready;
		const storage = new AuthSessionStorage(new PersistentStore(AUTH_STORE_FILE));
		await storage.getItem('warm-up');
		shell.calls.length = 0;
		expect(await storage.getItem(key)).toBe(answer);
		expect(commands(shell.calls)).toEqual(after);
	});

	test('set and remove change memory at once and the file after the fill', async () => {
		const { shell, ready } = shellWith({ old: '"x"' });
		await ready;
		const storage = new AuthSessionStorage(new PersistentStore(AUTH_STORE_FILE));
		const writing = storage.setItem('sb-127-auth-token-code-verifier', '"abc"');
		const removing = storage.removeItem('old');
		expect(await storage.getItem('sb-127-auth-token-code-verifier')).toBe('"abc"');
		await Promise.all([writing, removing]);
		// The fill ran while "old" was being removed: it does not come back.
		expect(await storage.getItem('old')).toBeNull();
		const file = new PersistentStore(AUTH_STORE_FILE);
		expect(await file.keys()).toEqual(['sb-127-auth-token-code-verifier']);
		expect(await file.get('sb-127-auth-token-code-verifier')).toBe('"abc"');
		expect(commands(shell.calls)).toContain('plugin:store|delete');
	});
});
