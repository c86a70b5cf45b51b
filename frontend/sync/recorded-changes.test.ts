// Sync acts only on changes this device recorded: nothing before the data have loaded, no deletion
// from a record's absence, no record of one account sent to another, no edit lost to a pull.
import { describe, expect, it, vi } from 'vitest';
import { CONFLICT_LOG_KEY } from './merge';
import { OUTBOX_KEY, SYNC_USER_KEY, watermarkKey } from './bookkeeping-keys';
import { nextTask } from '../data/next-task';
import { NoopSyncAdapter } from './sync-adapter';
import { FakeTable } from './test/fake-table';
import { adapterFor, course, courseNames, loaded, remote, signedIn, synced, tombstones, unloaded, type DataLayer } from './test/signed-in-layer';

/** Account u1 with semester "A" and two courses, and the file of a device that synced all of it. */
function syncedDevice(table = new FakeTable()) {
	remote(table, 'a', 'semesters', 'a', { name: 'A' });
	remote(table, 'a', 'ramos', 'r1', course('Cálculo'));
	remote(table, 'a', 'ramos', 'r2', course('Física'));
	const file: Record<string, unknown> = {
		[SYNC_USER_KEY]: 'u1',
		[watermarkKey('u1')]: 3,
		PSH: ['a'],
		ACT: 'a',
		SEM: [['a', { name: 'A' }]],
		a_RMS: [['r1', course('Cálculo')], ['r2', course('Física')]],
		...synced('a', 'semesters', 'a', 1, { name: 'A' }),
		...synced('a', 'ramos', 'r1', 2, course('Cálculo')),
		...synced('a', 'ramos', 'r2', 3, course('Física'))
	};
	return { table, file };
}

const macrotasks = async (turns: number) => {
	for (let i = 0; i < turns; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

/** Holds the data root's load at its first read of the file until the returned release. */
function holdLoad(layer: DataLayer): () => void {
	let release!: () => void;
	const held = new Promise<void>((resolve) => (release = resolve));
	const entries = layer.store.entries.bind(layer.store);
	vi.spyOn(layer.store, 'entries').mockImplementationOnce(async () => {
		await held;
		return entries();
	});
	return release;
}

describe('before the data have loaded', () => {
	it.each([
		['a plain file', {}],
		['a file whose load mends one malformed course', { a_RMS: [['r1', course('Cálculo')], ['r2', course('Física')], ['r3', { color: '#fff' }]] }]
	])('an adapter switch waits for the load of %s: nothing is pulled, applied or sent before, nothing deleted after', async (_name, over) => {
		const { table, file } = syncedDevice();
		const layer = unloaded({ ...file, ...over });
		const release = holdLoad(layer);
		const loading = layer.root.init();
		let loadedAtFirstRequest: boolean | null = null;
		const getWatermark = table.getWatermark.bind(table);
		let firstRequest!: () => void;
		const requested = new Promise<void>((resolve) => (firstRequest = resolve));
		let done = false;
		void loading.then(() => (done = true));
		vi.spyOn(table, 'getWatermark').mockImplementation((userId) => {
			loadedAtFirstRequest ??= done;
			firstRequest();
			return getWatermark(userId);
		});
		const switching = layer.router.setAdapter(adapterFor(layer, table));
		// The switch, its connection and a first pull would have run by now; the load ends at the first request at the latest.
		await Promise.race([requested, macrotasks(20)]);
		release();
		await loading;
		await switching;
		await layer.settled();
		expect(loadedAtFirstRequest).toBe(true);
		expect(tombstones(table)).toEqual([]);
		expect(courseNames(layer.root.ramos.list())).toEqual(['Cálculo', 'Física']);
	});

	it('a previous version waiting for its decision holds the switch until the decision is taken', async () => {
		const { table, file } = syncedDevice();
		const legacy = new Map([['ZELBORA_SEMESTER_V1', JSON.stringify({ list: ['Viejo'], active: 'Viejo' })]]);
		const layer = unloaded(file, {
			getItem: (key) => legacy.get(key) ?? null,
			removeItem: (key) => void legacy.delete(key),
			key: (index) => [...legacy.keys()][index] ?? null,
			get length() {
				return legacy.size;
			}
		});
		await layer.root.init();
		if (layer.root.legacyData === null) return expect.fail('no previous-version data found');
		const switching = layer.router.setAdapter(adapterFor(layer, table));
		await macrotasks(20);
		expect(table.calls).toEqual({});
		await layer.root.afterLegacyDecision('discard');
		await switching;
		await layer.settled();
		expect(tombstones(table)).toEqual([]);
	});
});

describe('deletions', () => {
	// What of the synced device's file is missing at the next start, as after a list read that failed or a load left half done.
	it.each([
		['a course list', (file: Record<string, unknown>) => delete file.a_RMS],
		['a course of its list', (file: Record<string, unknown>) => (file.a_RMS = [['r2', course('Física')]])],
		['a semester of the registry', (file: Record<string, unknown>) => {
			file.SEM = [['b', { name: 'B' }]];
			file.ACT = 'b';
		}]
	])('%s missing from the file deletes nothing on the server', async (_name, cut) => {
		const { table, file } = syncedDevice();
		cut(file);
		await signedIn(file, table);
		expect(tombstones(table)).toEqual([]);
	});

	it('a course deleted and one renamed while signed out reach the server at the next sign-in, in order, after a restart', async () => {
		const { table, file } = syncedDevice();
		const first = await signedIn(file, table);
		await first.router.setAdapter(new NoopSyncAdapter());
		first.root.ramos.remove('r1');
		first.root.ramos.update('r2', course('Física II'));
		await first.settled();
		expect(first.file.contents()[OUTBOX_KEY]).toHaveLength(2);
		const calls: string[] = [];
		const casUpdate = table.casUpdate.bind(table);
		vi.spyOn(table, 'casUpdate').mockImplementation((...args) => {
			calls.push(`${args[3]}:${args[4] === null ? 'deleted' : 'updated'}`);
			return casUpdate(...args);
		});
		// The restart: the same file, a new page.
		const again = await signedIn(first.file.contents(), table);
		expect(calls).toEqual(['r1:deleted', 'r2:updated']);
		expect([tombstones(table), table.row('a', 'ramos', 'r2')!.payload]).toEqual([['ramos:r1'], course('Física II')]);
		expect([again.router.status, again.file.contents()[OUTBOX_KEY]]).toEqual(['idle', []]);
	});

	it('pushes that failed are sent again as what they were: a deletion as a deletion, a rename never as one', async () => {
		const { table, file } = syncedDevice();
		const { root, adapter, settled, store, file: stored } = await signedIn(file, table);
		table.down = true;
		root.ramos.update('r2', course('Física II'));
		root.ramos.remove('r1');
		await settled();
		// The renamed course's list is lost before the retry, as after a write that failed.
		await store.remove('a_RMS');
		table.down = false;
		await adapter._tick();
		expect(tombstones(table)).toEqual(['ramos:r1']);
		expect(table.row('a', 'ramos', 'r2')!.payload).toEqual(course('Física'));
		expect(stored.contents()[OUTBOX_KEY]).toEqual([]);
	});
});

describe('a change of account', () => {
	it("a device used by two accounts in turn leaves each account with only its own rows", async () => {
		const { table, file } = syncedDevice();
		remote(table, 'b', 'semesters', 'b', { name: 'B' }, 'u2');
		remote(table, 'b', 'ramos', 's1', course('Arte'), 'u2');
		const a = await signedIn(file, table, 'u1');
		await a.router.setAdapter(new NoopSyncAdapter());
		const b = await signedIn(a.file.contents(), table, 'u2');
		expect([...b.root.semestres.keys()].sort()).toEqual(['a', 'b']);
		// B edits its own course and, on this shared device, adds one to A's semester.
		b.root.ramos.add(course('Química'));
		await b.settled();
		await b.router.setAdapter(new NoopSyncAdapter());
		const back = await signedIn(b.file.contents(), table, 'u1');
		await back.settled();
		const rowsOf = (user: string) => table.rows.filter((r) => r.user_id === user).map((r) => `${r.semester_id}:${r.entity_id}`).sort();
		expect(rowsOf('u2')).toEqual(['b:b', 'b:s1']);
		expect(rowsOf('u1').filter((key) => key.startsWith('b:'))).toEqual([]);
		expect(tombstones(table, 'u1')).toEqual([]);
		expect(tombstones(table, 'u2')).toEqual([]);
	});

	it('records never synced with any account go to the account that signs in', async () => {
		const { table, file } = syncedDevice();
		const a = await signedIn(file, table, 'u1');
		await a.router.setAdapter(new NoopSyncAdapter());
		await a.root.add('Nuevo');
		a.root.ramos.add(course('Historia'));
		await a.settled();
		await signedIn(a.file.contents(), table, 'u2');
		const rowsOf = (user: string) => table.rows.filter((r) => r.user_id === user && r.feature === 'ramos').map((r) => (r.payload as { name: string }).name);
		expect(rowsOf('u2')).toEqual(['Historia']);
		expect(rowsOf('u1').sort()).toEqual(['Cálculo', 'Física']);
	});
});

describe('an edit made here against a pulled row', () => {
	it.each([
		['made while signed out', 'outbox'],
		['found in the file at start (an older version made it)', 'file']
	])('%s merges with another device’s edit of another field, on every side', async (_name, how) => {
		const { table, file } = syncedDevice();
		let start = file;
		if (how === 'outbox') {
			const first = await signedIn(file, table);
			await first.router.setAdapter(new NoopSyncAdapter());
			first.root.ramos.update('r1', course('Cálculo II'));
			await first.settled();
			start = first.file.contents();
		} else {
			start = { ...file, a_RMS: [['r1', course('Cálculo II')], ['r2', course('Física')]] };
		}
		remote(table, 'a', 'ramos', 'r1', course('Cálculo', '#10b981'));
		const again = await signedIn(start, table);
		await again.settled();
		const merged = course('Cálculo II', '#10b981');
		expect(again.root.ramos.list().find(([id]) => id === 'r1')?.[1]).toEqual(merged);
		expect((again.file.contents().a_RMS as [string, unknown][]).find(([id]) => id === 'r1')?.[1]).toEqual(merged);
		expect(table.row('a', 'ramos', 'r1')!.payload).toEqual(merged);
		expect(again.file.contents()[CONFLICT_LOG_KEY]).toBeUndefined();
	});

	it('an edit of the same field keeps the server’s value and logs the conflict', async () => {
		const { table, file } = syncedDevice();
		remote(table, 'a', 'ramos', 'r1', course('Cálculo I'));
		const again = await signedIn({ ...file, a_RMS: [['r1', course('Cálculo II')], ['r2', course('Física')]] }, table);
		expect(again.root.ramos.list().find(([id]) => id === 'r1')?.[1]).toEqual(course('Cálculo I'));
		expect(again.file.contents()[CONFLICT_LOG_KEY]).toHaveLength(1);
	});
});

describe('a malformed server row', () => {
	it('under a local edit counts as absent: the course stays, and the device’s record goes over the row', async () => {
		const { table, file } = syncedDevice();
		const { root, settled, file: stored, adapter } = await signedIn(file, table);
		remote(table, 'a', 'ramos', 'r1', { name: 7, color: '#3b82f6' });
		root.ramos.update('r1', course('Cálculo II'));
		await settled();
		await adapter._tick();
		await settled();
		expect(root.ramos.list().find(([id]) => id === 'r1')?.[1]).toEqual(course('Cálculo II'));
		expect((stored.contents().a_RMS as [string, unknown][]).find(([id]) => id === 'r1')?.[1]).toEqual(course('Cálculo II'));
		expect(table.row('a', 'ramos', 'r1')!.payload).toEqual(course('Cálculo II'));
	});

	it('handed to the apply is checked before it reaches a collection or the file', async () => {
		const { table, file } = syncedDevice();
		const { root, router, file: stored } = await signedIn(file, table);
		await router._handleRemoteEvents([
			{ semesterId: 'a', feature: 'ramos', entityId: 'r1', action: 'updated', payload: { name: 7 }, deviceId: 'x', origin: 'remote', timestamp: 0, sequence: 9 }
		]);
		expect(root.ramos.list().find(([id]) => id === 'r1')?.[1]).toEqual(course('Cálculo'));
		expect(JSON.stringify(stored.contents().a_RMS)).not.toContain('7');
	});
});

describe('a new device stopped during its first pull', () => {
	it("leaves its empty placeholder at the next complete pull: the account's semester is shown", async () => {
		const table = new FakeTable();
		remote(table, 'x', 'semesters', 'x', { name: 'Otoño' });
		remote(table, 'x', 'ramos', 'r1', course('Cálculo'));
		// The file as the pull left it when the program was ended: pages stored, the switch not yet made.
		const file = {
			[SYNC_USER_KEY]: 'u1',
			[watermarkKey('u1')]: 2,
			ACT: 'p',
			SEM: [['p', { name: 'Mis Datos' }], ['x', { name: 'Otoño' }]],
			x_RMS: [['r1', course('Cálculo')]],
			...synced('x', 'semesters', 'x', 1, { name: 'Otoño' }),
			...synced('x', 'ramos', 'r1', 2, course('Cálculo'))
		};
		const { root, router } = await signedIn(file, table);
		expect([root.active, [...root.semestres.keys()], courseNames(root.ramos.list()), router.status]).toEqual([
			'Otoño',
			['x'],
			['Cálculo'],
			'idle'
		]);
		expect(table.rows.map((r) => r.entity_id)).toEqual(['x', 'r1']);
	});

	it('keeps a placeholder that holds a record', async () => {
		const table = new FakeTable();
		remote(table, 'x', 'semesters', 'x', { name: 'Otoño' });
		const layer = await loaded({
			[SYNC_USER_KEY]: 'u1',
			[watermarkKey('u1')]: 1,
			ACT: 'p',
			SEM: [['p', { name: 'Mis Datos' }], ['x', { name: 'Otoño' }]],
			p_RMS: [['m1', course('Historia')]],
			...synced('x', 'semesters', 'x', 1, { name: 'Otoño' })
		});
		await layer.router.setAdapter(adapterFor(layer, table));
		await layer.settled();
		expect(layer.root.activeId).toBe('p');
	});
});

describe('a long batch of new records', () => {
	const events = (count: number) =>
		Array.from({ length: count }, (_, i) => ({ title: `Evento ${i + 1}`, category: 'event', date: '2026-12-01' }));

	it.each([
		['signed out', () => loaded({ ACT: 'a', SEM: [['a', { name: 'A' }]] })],
		['signed in', () => signedIn({ ACT: 'a', SEM: [['a', { name: 'A' }]] })]
	])('is sent or kept in slices %s, each in a task of its own, so the page draws in between', async (_name, start) => {
		const layer = await start();
		layer.root.schedule.addMany(events(2000));
		let handled = false;
		const settled = layer.settled().then(() => (handled = true));
		let turns = 0;
		while (!handled) {
			await nextTask();
			turns += 1;
		}
		await settled;
		expect(turns).toBeGreaterThanOrEqual(5);
		expect(((await layer.store.get<unknown[]>('a_SCH')) ?? []).length).toBe(2000);
	});
});
