import { afterEach, describe, expect, it } from 'vitest';
import { setInvoke } from '../native/invoke';
import { PersistentStore } from './store';
import { createStoreStandIn } from './test/store-stand-in';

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

	it.each<[string, Change, unknown]>([
		['written', (store) => store.save('ZELBORA_V2_LKS_SEQ_s1_ramos_r1', 4), 4],
		['written with others', (store) => store.saveMany([['ZELBORA_V2_LKS_SEQ_s1_ramos_r1', 5], ['ACT', 's2']]), 5],
		['removed', (store) => store.remove('ZELBORA_V2_LKS_SEQ_s1_ramos_r1'), null],
		['read once already', (store) => store.get('ZELBORA_V2_LKS_SEQ_s1_ramos_r1'), 3]
	])('answers a last known key %s from memory', async (_, change, expected) => {
		const file = createStoreStandIn({ ZELBORA_V2_LKS_SEQ_s1_ramos_r1: 3 });
		setInvoke(file.invoke);
		const store = new PersistentStore();
		await change(store);
		const calls = file.calls.length;
		expect(await store.get('ZELBORA_V2_LKS_SEQ_s1_ramos_r1')).toEqual(expected);
		expect(file.calls.length).toBe(calls);
		expect(file.contents().ZELBORA_V2_LKS_SEQ_s1_ramos_r1 ?? null).toEqual(expected);
	});

	it('writes many keys in one call, in order; a kept value is a copy', async () => {
		const file = createStoreStandIn();
		setInvoke(file.invoke);
		const store = new PersistentStore();
		const payload = { name: 'Cálculo' };
		await store.saveMany([['ZELBORA_V2_LKS_PAYLOAD_s1_ramos_r1', payload], ['a', 1], ['a', 2]]);
		payload.name = 'cambiado';
		expect(file.calls.map((c) => c.cmd)).toEqual(['plugin:store|load', 'plugin:store|entries', 'plugin:store|set_many']);
		expect(file.contents()).toEqual({ ZELBORA_V2_LKS_PAYLOAD_s1_ramos_r1: { name: 'Cálculo' }, a: 2 });
		const read = await store.get<{ name: string }>('ZELBORA_V2_LKS_PAYLOAD_s1_ramos_r1');
		read!.name = 'otro';
		expect(await store.get('ZELBORA_V2_LKS_PAYLOAD_s1_ramos_r1')).toEqual({ name: 'Cálculo' });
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

	it('keeps a copy of the content under a timed name, numbered when taken, and leaves the file as it was', async () => {
		const file = createStoreStandIn({ ACT: 7, SEM: 5 });
		setInvoke(file.invoke);
		const store = new PersistentStore();
		const at = new Date('2026-12-15T10:30:05.123Z');
		expect(await store.copyAside(at)).toBe('zelbora.json.corrupt-20261215T103005Z');
		expect(file.contents('zelbora.json.corrupt-20261215T103005Z')).toEqual({ ACT: 7, SEM: 5 });
		expect(file.contents()).toEqual({ ACT: 7, SEM: 5 });

		await store.save('SEM', 'again');
		expect(await store.copyAside(at)).toBe('zelbora.json.corrupt-20261215T103005Z-1');
		expect(file.contents('zelbora.json.corrupt-20261215T103005Z-1')).toEqual({ ACT: 7, SEM: 'again' });
		expect(file.contents('zelbora.json.corrupt-20261215T103005Z')).toEqual({ ACT: 7, SEM: 5 });
	});

	it('never opens a name that a file the shell could not read already holds', async () => {
		const file = createStoreStandIn({ ACT: 7, SEM: 5 });
		file.addOtherFile('zelbora.json.corrupt-20261215T103005Z');
		setInvoke(file.invoke);
		const store = new PersistentStore();
		expect(await store.copyAside(new Date('2026-12-15T10:30:05Z'))).toBe('zelbora.json.corrupt-20261215T103005Z-1');
		const opened = file.calls.filter((c) => c.cmd === 'plugin:store|load').map((c) => c.args?.path);
		expect(opened).not.toContain('zelbora.json.corrupt-20261215T103005Z');
	});

	it('fails when the kept copy cannot be written', async () => {
		const file = createStoreStandIn({ ACT: 7 });
		file.failCommand('plugin:store|save', 'No space left on device');
		setInvoke(file.invoke);
		const store = new PersistentStore();
		await expect(store.copyAside()).rejects.toBe('No space left on device');
		expect(file.contents()).toEqual({ ACT: 7 });
	});
});
