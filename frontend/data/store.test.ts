import { afterEach, describe, expect, it } from 'vitest';
import { setInvoke } from '../native/invoke';
import { PersistentStore } from './store';
import { createStoreStandIn } from './store-stand-in';

afterEach(() => setInvoke(null));

describe('PersistentStore', () => {
	it('opens the file once and answers from it', async () => {
		const file = createStoreStandIn({ held: null, off: false });
		setInvoke(file.invoke);
		const store = new PersistentStore();
		const values = await Promise.all([store.get('missing'), store.get('held'), store.get('off')]);
		expect(values).toEqual([null, null, false]);
		await store.save('k', [['a', { n: 1 }]]);
		expect(await store.get('k')).toEqual([['a', { n: 1 }]]);
		await store.remove('k');
		expect(file.contents()).toEqual({ held: null, off: false });
		await store.clearAll();
		expect(file.contents()).toEqual({});
		expect(file.calls.filter((c) => c.cmd === 'plugin:store|load')).toEqual([
			{ cmd: 'plugin:store|load', args: { path: 'zelbora.json', options: { autoSave: 100 } } }
		]);
	});

	it('answers the first reads from the one reading of the file at opening', async () => {
		const file = createStoreStandIn({ ACT: 's1', SEM: [['s1', { name: 'A' }]], PRE: { theme: 'nord' } });
		setInvoke(file.invoke);
		const store = new PersistentStore();
		await store.open();
		const values = await Promise.all(['ACT', 'SEM', 'PRE', 's1_TOD'].map((key) => store.get(key)));
		expect(values).toEqual(['s1', [['s1', { name: 'A' }]], { theme: 'nord' }, null]);
		expect(file.calls.map((c) => c.cmd)).toEqual(['plugin:store|load', 'plugin:store|entries']);
	});

	type Change = (store: PersistentStore) => Promise<unknown>;
	it.each<[string, Change, string | null]>([
		['written', (store) => store.save('ACT', 's2'), 's2'],
		['removed', (store) => store.remove('ACT'), null],
		['cleared', (store) => store.clearAll(), null],
		['read once already', (store) => store.get('ACT'), 's1']
	])('asks the store for a key %s since the opening', async (_, change, expected) => {
		const file = createStoreStandIn({ ACT: 's1' });
		setInvoke(file.invoke);
		const store = new PersistentStore();
		await change(store);
		expect(await store.get('ACT')).toEqual(expected);
		expect(file.calls.at(-1)).toEqual({ cmd: 'plugin:store|get', args: { rid: 1, key: 'ACT' } });
	});

	it('fails every operation alike after a failed opening', async () => {
		const file = createStoreStandIn();
		file.failCommand('plugin:store|load', 'cannot open');
		setInvoke(file.invoke);
		const store = new PersistentStore();
		await expect(store.get('a')).rejects.toBe('cannot open');
		await expect(store.save('a', 1)).rejects.toBe('cannot open');
		expect(file.calls.filter((c) => c.cmd === 'plugin:store|load')).toHaveLength(1);
	});
});
