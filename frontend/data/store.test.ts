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
