// The sync engine with the polling adapter over an in-memory table.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeTable } from './test/fake-table';
import { CONFLICT_LOG_KEY } from './merge';
import { asideKey, lksPayloadKey, lksSeqKey, OUTBOX_KEY, SYNC_USER_KEY, watermarkKey } from './bookkeeping-keys';
import { connectivityMonitor } from './connectivity.svelte';
import { NoopSyncAdapter } from './sync-adapter';
import { adapterFor, course, courseNames, loaded, remote, signedIn, synced, todo, tombstones, type DataLayer } from './test/signed-in-layer';

describe('initial upload', () => {
	it('3 never-synced courses and 2 synced to-dos: one bulk insert, on "ramos", whose payloads become the base', async () => {
		const table = new FakeTable();
		remote(table, 'a', 'semesters', 'a', { name: 'A' });
		remote(table, 'a', 'todos', 't1', todo('uno'));
		remote(table, 'a', 'todos', 't2', todo('dos'));
		const ramos = [['r1', course('Cálculo')], ['r2', course('Física')], ['r3', course('Química')]];
		const { file } = await signedIn(
			{
				[SYNC_USER_KEY]: 'u1',
				[watermarkKey('u1')]: 3,
				PSH: ['a'],
				ACT: 'a',
				SEM: [['a', { name: 'A' }]],
				a_RMS: ramos,
				a_TOD: [['t1', todo('uno')], ['t2', todo('dos')]],
				...synced('a', 'semesters', 'a', 1, { name: 'A' }),
				...synced('a', 'todos', 't1', 2, todo('uno')),
				...synced('a', 'todos', 't2', 3, todo('dos'))
			},
			table
		);
		expect(table.bulkFeatures).toEqual(['ramos']);
		expect(table.calls).toMatchObject({ bulkInsertIfNew: 1 });
		expect(table.calls.casUpdate).toBeUndefined();
		const stored = file.contents();
		for (const [id, record] of ramos) {
			expect([stored[lksSeqKey('a', 'ramos', id as string)], stored[lksPayloadKey('a', 'ramos', id as string)]]).toEqual([
				table.row('a', 'ramos', id as string)!.sequence,
				record
			]);
		}
	});

	it('edits made while signed out reach the server: changed rows, recorded deletions, a synced semester is not skipped', async () => {
		const table = new FakeTable();
		remote(table, 'a', 'semesters', 'a', { name: 'A' });
		remote(table, 'a', 'ramos', 'r1', course('Cálculo'));
		remote(table, 'a', 'ramos', 'r2', course('Física'));
		remote(table, 'b', 'semesters', 'b', { name: 'B' });
		remote(table, 'b', 'todos', 't1', todo('uno'));
		await signedIn(
			{
				[SYNC_USER_KEY]: 'u1',
				[watermarkKey('u1')]: 5,
				PSH: ['a', 'b'],
				ACT: 'a',
				SEM: [['a', { name: 'A renombrado' }]],
				a_RMS: [['r1', course('Cálculo II')], ['r3', course('Nuevo')]],
				...synced('a', 'semesters', 'a', 1, { name: 'A' }),
				...synced('a', 'ramos', 'r1', 2, course('Cálculo')),
				...synced('a', 'ramos', 'r2', 3, course('Física')),
				...synced('b', 'semesters', 'b', 4, { name: 'B' }),
				...synced('b', 'todos', 't1', 5, todo('uno')),
				[OUTBOX_KEY]: [
					{ semesterId: 'a', feature: 'ramos', entityId: 'r2', deleted: true },
					{ semesterId: 'b', feature: 'todos', entityId: 't1', deleted: true },
					{ semesterId: 'b', feature: 'semesters', entityId: 'b', deleted: true }
				]
			},
			table
		);
		const payloads = Object.fromEntries(table.rows.map((r) => [`${r.feature}:${r.entity_id}`, r.payload]));
		expect(payloads).toEqual({
			'semesters:a': { name: 'A renombrado' },
			'ramos:r1': course('Cálculo II'),
			'ramos:r2': null,
			'ramos:r3': course('Nuevo'),
			'semesters:b': null,
			'todos:t1': null
		});
	});
});

/** Runs `act` before each write of the store that holds a data key: the pull writes only bookkeeping keys, so those are the apply's. */
function beforeApplyWrites(store: DataLayer['store'], act: () => void) {
	const save = store.save.bind(store);
	const saveMany = store.saveMany.bind(store);
	const isData = (key: string) => !key.startsWith('ZELBORA_V2_');
	vi.spyOn(store, 'save').mockImplementation(async (key, value) => {
		if (isData(key)) act();
		return save(key, value);
	});
	vi.spyOn(store, 'saveMany').mockImplementation(async (entries) => {
		if (entries.some(([key]) => isData(key))) act();
		return saveMany(entries);
	});
}

describe('remote apply', () => {
	const three = {
		[SYNC_USER_KEY]: 'u1',
		ACT: 'a',
		PSH: ['a', 'b', 'c'],
		SEM: [
			['a', { name: 'Activo' }],
			['b', { name: 'Zeta' }],
			['c', { name: 'Álgebra' }]
		],
		a_RMS: [['r1', course('Cálculo')]]
	};
	it.each([
		['two left: the first by name', [], 'c', ['b', 'c']],
		['one left: that one', ['c'], 'b', ['b']],
		['none left: a new "Mis Datos"', ['b', 'c'], null, null]
	])('a remote deletion of the active semester, %s', async (_name, alsoDeleted, expectedActive, expectedRegistry) => {
		const { root, table, adapter, file } = await signedIn(three);
		for (const id of ['a', ...alsoDeleted]) remote(table, id, 'semesters', id, null);
		await adapter._tick();
		const registry = [...root.semestres.keys()];
		if (expectedActive === null) {
			expect(registry).toHaveLength(1);
			expect(root.active).toBe('Mis Datos');
		} else {
			expect([root.activeId, registry]).toEqual([expectedActive, expectedRegistry]);
		}
		expect(file.contents().ACT).toBe(root.activeId);
		expect((file.contents().SEM as [string][]).map(([id]) => id)).toEqual(registry);
		expect(file.contents().a_RMS).toBeUndefined();
		expect(root.ramos.list()).toEqual([]);
	});

	it('a remote deletion of the active semester with more pages to follow picks the next one at once', async () => {
		const { root, router, table, adapter } = await signedIn(three, new FakeTable(), 'u1', undefined, { pageSize: 1 });
		remote(table, 'a', 'semesters', 'a', null);
		remote(table, 'b', 'todos', 't1', todo('uno'));
		const activeAtApply: string[] = [];
		const handle = router._handleRemoteEvents.bind(router);
		vi.spyOn(router, '_handleRemoteEvents').mockImplementation((events, final) => {
			activeAtApply.push(root.activeId);
			return handle(events, final);
		});
		await adapter._tick();
		expect(activeAtApply).toEqual(['a', 'c']);
		expect([root.activeId, root.todos.list()]).toEqual(['c', []]);
	});

	it('records land in the active collection and the stored lists; another semester only in its list', async () => {
		const { root, table, adapter, file } = await signedIn(three);
		remote(table, 'a', 'ramos', 'r1', null);
		remote(table, 'a', 'ramos', 'r2', course('Física'));
		remote(table, 'b', 'todos', 't1', todo('uno'));
		await adapter._tick();
		expect(root.ramos.list()).toEqual([['r2', course('Física')]]);
		expect(file.contents().a_RMS).toEqual([['r2', course('Física')]]);
		expect(file.contents().b_TOD).toEqual([['t1', todo('uno')]]);
		expect(root.todos.list()).toEqual([]);
	});

	it("a page's lists, the registry and the rows' last known keys are written in one call, the lists first", async () => {
		const { table, adapter, file } = await signedIn(three);
		remote(table, 'a', 'ramos', 'r2', course('Física'));
		remote(table, 'b', 'todos', 't1', todo('uno'));
		remote(table, 'c', 'semesters', 'c', { name: 'Álgebra II' });
		const before = file.calls.length;
		await adapter._tick();
		const writes = file.calls.slice(before).filter(({ cmd }) => cmd === 'plugin:store|set' || cmd === 'plugin:store|set_many');
		const keysOf = ({ cmd, args }: (typeof writes)[number]) =>
			cmd === 'plugin:store|set' ? [args?.key] : (args?.entries as [string][]).map(([key]) => key);
		const lists = ['a_RMS', 'b_TOD'];
		expect(keysOf(writes[0])).toEqual([
			...lists,
			'SEM',
			...Object.keys({
				...synced('a', 'ramos', 'r2', 0, null),
				...synced('b', 'todos', 't1', 0, null),
				...synced('c', 'semesters', 'c', 0, null)
			})
		]);
		expect(writes.slice(1).flatMap(keysOf).filter((key) => lists.includes(key as string))).toEqual([]);
		expect(file.contents().b_TOD).toEqual([['t1', todo('uno')]]);
	});

	it('an apply waits for a local change queued before it, so neither is lost', async () => {
		const { root, table, adapter, file, settled } = await signedIn(three);
		remote(table, 'a', 'ramos', 'r2', course('Física'));
		root.ramos.update('r1', course('Cálculo II'));
		await adapter._tick();
		await settled();
		const expected = [['r1', course('Cálculo II')], ['r2', course('Física')]];
		expect([root.ramos.list(), file.contents().a_RMS]).toEqual([expected, expected]);
	});

	// The user's edit lands in memory at once; its event waits behind the apply, whose reload
	// must not put the stored lists over it.
	it.each([
		['a semester row', 'semesters', 'a', { name: 'Activo' }],
		['a course of the active semester', 'ramos', 'r2', course('Física')],
		['a to-do of another semester', 'todos', 't1', todo('uno')]
	])('a course added while an apply of %s runs is kept', async (_name, feature, entityId, payload) => {
		const { root, table, adapter, file, store, settled } = await signedIn(three);
		remote(table, feature === 'todos' ? 'b' : 'a', feature, entityId, payload);
		let added: string | null = null;
		beforeApplyWrites(store, () => (added ??= root.ramos.add(course('Química'))));
		await adapter._tick();
		await settled();
		expect(added).not.toBeNull();
		const names = (pairs: unknown) => (pairs as [string, { name: string }][]).map(([, c]) => c.name).sort();
		const expected = feature === 'ramos' ? ['Cálculo', 'Física', 'Química'] : ['Cálculo', 'Química'];
		expect([names(root.ramos.list()), names(file.contents().a_RMS)]).toEqual([expected, expected]);
	});

	it("a course added to a new device's placeholder while the account's semesters arrive keeps the placeholder", async () => {
		const table = new FakeTable();
		remote(table, 'x', 'semesters', 'x', { name: 'Otoño' });
		remote(table, 'x', 'ramos', 'r1', course('Cálculo'));
		let placeholder = '';
		const { root, file, settled } = await signedIn({}, table, 'u1', ({ root, store }) => {
			placeholder = root.activeId;
			let added = false;
			beforeApplyWrites(store, () => {
				if (added) return;
				added = true;
				root.ramos.add(course('Química'));
			});
		});
		await settled();
		const names = (pairs: unknown) => ((pairs ?? []) as [string, { name: string }][]).map(([, c]) => c.name);
		expect([root.activeId, names(root.ramos.list()), names(file.contents()[`${placeholder}_RMS`])]).toEqual([
			placeholder,
			['Química'],
			['Química']
		]);
		expect([...root.semestres.keys()].sort()).toEqual([placeholder, 'x'].sort());
		expect(table.rows.filter((r) => r.feature === 'ramos').map((r) => (r.payload as { name: string }).name).sort()).toEqual([
			'Cálculo',
			'Química'
		]);
	});

	it("a new device's empty placeholder yields to the account's semesters", async () => {
		const table = new FakeTable();
		remote(table, 'x', 'semesters', 'x', { name: 'Otoño' });
		remote(table, 'y', 'semesters', 'y', { name: 'Invierno' });
		remote(table, 'x', 'ramos', 'r1', course('Cálculo'));
		const { root } = await signedIn({}, table);
		expect([root.active, [...root.semestres.keys()].sort()]).toEqual(['Invierno', ['x', 'y']]);
		expect(table.rows.filter((r) => r.feature === 'semesters')).toHaveLength(2);
	});
});

describe('semester rows', () => {
	// [case, what the user does once signed in, the semester rows' sequences on the server after]
	const cases: [string, (root: DataLayer['root']) => Promise<void> | void, Record<string, number>][] = [
		["a new device switching to the account's semester", () => {}, { x: 1, y: 2 }],
		['selecting a synced semester', (root) => root.select('x'), { x: 1, y: 2 }],
		['renaming a synced semester', (root) => root.rename('x', 'Otoño II'), { x: 4, y: 2 }]
	];
	it.each(cases)('%s sends only what changed', async (_name, act, sequences) => {
		const table = new FakeTable();
		remote(table, 'x', 'semesters', 'x', { name: 'Otoño' });
		remote(table, 'y', 'semesters', 'y', { name: 'Invierno' });
		remote(table, 'x', 'ramos', 'r1', course('Cálculo'));
		const { root, settled } = await signedIn({}, table);
		await act(root);
		await settled();
		const semesters = table.rows.filter((r) => r.feature === 'semesters');
		expect(Object.fromEntries(semesters.map((r) => [r.entity_id, r.sequence]))).toEqual(sequences);
	});
});

describe("pulled rows' last known keys", () => {
	// [case, stored last known (seq, payload), pulled row sequence, stored after, applied]
	it.each([
		['an older row does not lower what is known, and is not applied', [20, course('Nuevo')], 15, [20, course('Nuevo')], false],
		['an equal sequence fills in the payload', [15, null], 15, [15, course('R')], true],
		['a newer row is taken', [3, course('Viejo')], 15, [15, course('R')], true]
	] as const)('%s', async (_name, [seq, payload], rowSequence, after, applied) => {
		const table = new FakeTable();
		remote(table, 'a', 'semesters', 'a', { name: 'A' });
		table.sequence = rowSequence - 1;
		remote(table, 'a', 'ramos', 'r1', course('R'));
		const { file, root } = await signedIn({
			[SYNC_USER_KEY]: 'u1',
			PSH: ['a'],
			ACT: 'a',
			SEM: [['a', { name: 'A' }]],
			a_RMS: [['r1', payload ?? course('Local')]],
			...synced('a', 'semesters', 'a', 1, { name: 'A' }),
			...synced('a', 'ramos', 'r1', seq, payload)
		}, table);
		const stored = file.contents();
		expect([stored[lksSeqKey('a', 'ramos', 'r1')], stored[lksPayloadKey('a', 'ramos', 'r1')]]).toEqual(after);
		expect(root.ramos.list()[0][1]).toEqual(applied ? course('R') : payload);
	});
});

describe('conflicts through the engine', () => {
	it.each([
		['an edit against a deletion is logged twice', course('Cálculo II'), 2],
		['a deletion against a deletion is logged once', null, 1]
	])('%s', async (_name, local, entries) => {
		const table = new FakeTable();
		remote(table, 'a', 'semesters', 'a', { name: 'A' });
		remote(table, 'a', 'ramos', 'r1', course('Cálculo'));
		const { root, settled, file } = await signedIn(
			{
				[SYNC_USER_KEY]: 'u1',
				[watermarkKey('u1')]: 2,
				PSH: ['a'],
				ACT: 'a',
				SEM: [['a', { name: 'A' }]],
				a_RMS: [['r1', course('Cálculo')]],
				...synced('a', 'semesters', 'a', 1, { name: 'A' }),
				...synced('a', 'ramos', 'r1', 2, course('Cálculo'))
			},
			table
		);
		// Deleted elsewhere, not pulled yet.
		remote(table, 'a', 'ramos', 'r1', null);
		if (local) root.ramos.update('r1', local);
		else root.ramos.remove('r1');
		await settled();
		const log = file.contents()[CONFLICT_LOG_KEY] as unknown[];
		expect(log).toHaveLength(entries);
		expect(new Set(log.map((e) => JSON.stringify(e))).size).toBe(1);
	});
});

describe('status and outbox', () => {
	// The polls are the test's own: none of the adapter's timer comes between its steps.
	const noTimedPolls = { intervalMs: 3_600_000 };

	it('a failed push keeps "error" past the message timer until a poll sends it', async () => {
		const table = new FakeTable();
		const { root, router, adapter, settled, file } = await signedIn(
			{ [SYNC_USER_KEY]: 'u1', PSH: ['a'], ACT: 'a', SEM: [['a', { name: 'A' }]] },
			table,
			'u1',
			undefined,
			noTimedPolls
		);
		expect(router.status).toBe('idle');
		vi.useFakeTimers();
		table.down = true;
		root.ramos.add(course('Cálculo'));
		await vi.advanceTimersByTimeAsync(0);
		await settled();
		expect([router.status, router.lastErrorMessage]).toEqual(['error', 'Failed to fetch']);
		expect(file.contents()[OUTBOX_KEY]).toHaveLength(1);
		await vi.advanceTimersByTimeAsync(5000);
		expect([router.status, router.lastErrorMessage]).toEqual(['error', null]);
		await adapter._tick();
		expect([router.status, router.lastErrorMessage]).toEqual(['error', 'changes wait to be sent']);
		table.down = false;
		await adapter._tick();
		expect([router.status, file.contents()[OUTBOX_KEY]]).toEqual(['idle', []]);
		expect(table.rows.filter((r) => r.feature === 'ramos')).toHaveLength(1);
	});

	it('a failed poll sets "error", kept past the message timer; the next good one ends it', async () => {
		const table = new FakeTable();
		const { router, adapter } = await signedIn({ [SYNC_USER_KEY]: 'u1' }, table, 'u1', undefined, noTimedPolls);
		vi.useFakeTimers();
		table.down = true;
		await adapter._tick();
		expect([router.status, router.lastErrorMessage]).toEqual(['error', 'Failed to fetch']);
		await vi.advanceTimersByTimeAsync(5000);
		expect([router.status, router.lastErrorMessage]).toEqual(['error', null]);
		table.down = false;
		await adapter._tick();
		expect(router.status).toBe('idle');
	});
});

describe('account change', () => {
	it("another user's bookkeeping is set aside before the first poll: that account's records stay out of this one", async () => {
		const table = new FakeTable();
		const bookkeeping = {
			PSH: ['a'],
			...synced('a', 'semesters', 'a', 6, { name: 'A' }),
			...synced('a', 'ramos', 'r1', 7, course('Cálculo'))
		};
		const { router, file } = await signedIn(
			{
				[SYNC_USER_KEY]: 'u0',
				[watermarkKey('u0')]: 7,
				ACT: 'a',
				SEM: [['a', { name: 'A' }]],
				a_RMS: [['r1', course('Cálculo')]],
				...bookkeeping
			},
			table
		);
		expect(table.rows).toEqual([]);
		const stored = file.contents();
		expect([stored[SYNC_USER_KEY], stored[watermarkKey('u0')], stored.PSH, [...router._pushedSemesters]]).toEqual(['u1', 7, undefined, []]);
		expect(stored[asideKey('u0')]).toEqual(bookkeeping);
		expect(stored[lksSeqKey('a', 'ramos', 'r1')]).toBeUndefined();
	});

	it('signing out stores the watermark; the same user resumes from it', async () => {
		const table = new FakeTable();
		remote(table, 'x', 'semesters', 'x', { name: 'Otoño' });
		const { router, adapter, file } = await signedIn({ [SYNC_USER_KEY]: 'u1' }, table);
		// The next poll passes this device's own row too.
		await adapter._tick();
		const watermark = table.sequence;
		await router.setAdapter(new NoopSyncAdapter());
		expect(file.contents()[watermarkKey('u1')]).toBe(watermark);
		table.calls = {};
		await router.setAdapter(adapter);
		expect(table.calls.changesSince).toBeUndefined();
	});
});

/** Account u1 as device A left it: semester "Otoño" with three courses. */
function accountOfA(table = new FakeTable()) {
	remote(table, 'x', 'semesters', 'x', { name: 'Otoño' });
	for (const [id, name] of [['r1', 'Cálculo'], ['r2', 'Física'], ['r3', 'Química']]) remote(table, 'x', 'ramos', id, course(name));
	return table;
}
describe("a new device's first sync", () => {
	it.each([
		['the second page fails', 'changesSince', 1],
		['the first page fails', 'changesSince', 0],
		['the third page fails', 'changesSince', 2],
		['the watermark fails', 'getWatermark', 0]
	])('%s: nothing is deleted on the server, and the rest arrives at the next tick', async (_name, operation, pass) => {
		const table = accountOfA();
		table.failOnce(operation, pass);
		const { root, adapter, file, settled } = await signedIn({}, table, 'u1', undefined, { pageSize: 1 });
		expect(tombstones(table)).toEqual([]);
		await adapter._tick();
		await settled();
		expect(tombstones(table)).toEqual([]);
		expect([root.active, courseNames(root.ramos.list()), courseNames(file.contents().x_RMS)]).toEqual([
			'Otoño',
			['Cálculo', 'Física', 'Química'],
			['Cálculo', 'Física', 'Química']
		]);
		expect([...root.semestres.keys()]).toEqual(['x']);
		expect(table.rows.filter((r) => r.feature === 'semesters').map((r) => r.entity_id)).toEqual(['x']);
	});

	it.each([
		['every page goes through', null, 3],
		['the third page fails', 2, 1]
	])("the switch to the account's semester comes once, after the pull's last page is stored: %s", async (_name, failing, stored) => {
		const table = accountOfA();
		if (failing !== null) table.failOnce('changesSince', failing);
		// What the store holds of the account's courses whenever the active semester changes.
		const atSwitch: number[] = [];
		const { root, file } = await signedIn({}, table, 'u1', ({ root, file }) => {
			const select = root.selectInQueue.bind(root);
			vi.spyOn(root, 'selectInQueue').mockImplementation(async (id) => {
				atSwitch.push(courseNames(file.contents().x_RMS).length);
				return select(id);
			});
		}, { pageSize: 1 });
		expect(atSwitch).toEqual([stored]);
		// A pull that failed part-way still shows what it brought, and no placeholder outlives it.
		expect([root.active, [...root.semestres.keys()], file.contents().ACT]).toEqual(['Otoño', ['x'], 'x']);
		expect(tombstones(table)).toEqual([]);
	});

	it("a pull reads a list from the store once: its later pages patch what the earlier ones wrote", async () => {
		// The reads of the account's course list when the pages are done and the semester is switched to.
		let readsAtSwitch = -1;
		const { root, file } = await signedIn({}, accountOfA(), 'u1', ({ root, file }) => {
			const select = root.selectInQueue.bind(root);
			vi.spyOn(root, 'selectInQueue').mockImplementation(async (id) => {
				readsAtSwitch = file.calls.filter(({ cmd, args }) => cmd === 'plugin:store|get' && args?.key === 'x_RMS').length;
				return select(id);
			});
		}, { pageSize: 1 });
		// Three pages wrote it.
		expect(readsAtSwitch).toBe(0);
		expect([root.active, courseNames(root.ramos.list()), courseNames(file.contents().x_RMS)]).toEqual([
			'Otoño',
			['Cálculo', 'Física', 'Química'],
			['Cálculo', 'Física', 'Química']
		]);
	});

	it("the switch to the account's semester takes the lists the pull stored, without reading them back", async () => {
		// The account semester's lists read from the store until the switch to it is done.
		let readsBySwitch = -1;
		const { root, file } = await signedIn({}, accountOfA(), 'u1', ({ root, file }) => {
			const select = root.selectInQueue.bind(root);
			vi.spyOn(root, 'selectInQueue').mockImplementation(async (id, written) => {
				await select(id, written);
				readsBySwitch = file.calls.filter(({ cmd, args }) => cmd === 'plugin:store|get' && String(args?.key).startsWith('x_')).length;
			});
		}, { pageSize: 1 });
		expect(readsBySwitch).toBe(0);
		expect([root.active, courseNames(root.ramos.list()), courseNames(file.contents().x_RMS)]).toEqual([
			'Otoño',
			['Cálculo', 'Física', 'Química'],
			['Cálculo', 'Física', 'Química']
		]);
	});

	it('a list written by another hand after the pull stored it is read back at the switch', async () => {
		let switchedTo: string[] = [];
		const { root } = await signedIn({}, accountOfA(), 'u1', ({ root, store }) => {
			const select = root.selectInQueue.bind(root);
			vi.spyOn(root, 'selectInQueue').mockImplementation(async (id, written) => {
				// Written past the pull: the switch must not take the pull's copy.
				await store.save('x_RMS', [['r9', course('Otro')]]);
				await select(id, written);
				switchedTo = courseNames(root.ramos.list());
			});
		}, { pageSize: 1 });
		expect([root.active, switchedTo]).toEqual(['Otoño', ['Otro']]);
	});

	it('a local change stored between two pages of a pull stays in the file', async () => {
		const { root, router, file, settled } = await signedIn({ ACT: 'a', SEM: [['a', { name: 'A' }]], a_RMS: [['r1', course('Cálculo')]] });
		const row = (entityId: string, name: string, sequence: number) => ({
			semesterId: 'a', feature: 'ramos' as const, entityId, action: 'updated' as const, payload: course(name), deviceId: 'device-2', origin: 'remote' as const, timestamp: 0, sequence
		});
		await router._handleRemoteEvents([row('r2', 'Física', 50)], false);
		root.ramos.add(course('Historia'));
		await settled();
		await router._handleRemoteEvents([row('r3', 'Química', 51)], true);
		const names = ['Cálculo', 'Física', 'Historia', 'Química'];
		expect([courseNames(root.ramos.list()), courseNames(file.contents().a_RMS)]).toEqual([names, names]);
	});

	it.each([
		['asked for directly', 'tick'],
		['by the timer', 'timer']
	])('no poll runs during the initial upload (%s); a row written meanwhile is not deleted', async (_name, how) => {
		const table = accountOfA();
		const layer = await loaded({ ACT: 'p', SEM: [['p', { name: 'Mío' }]], p_RMS: [['m1', course('Historia')]] });
		const adapter = adapterFor(layer, table);
		if (how === 'timer') vi.useFakeTimers();
		const release = table.hold('bulkInsertIfNew');
		const switching = layer.router.setAdapter(adapter);
		await vi.waitFor(() => expect(table.calls.bulkInsertIfNew).toBe(1));
		remote(table, 'x', 'ramos', 'r4', course('Biología'));
		const polls = table.calls.getWatermark;
		if (how === 'tick') {
			void adapter._tick();
			await new Promise((resolve) => setTimeout(resolve, 0));
		} else await vi.advanceTimersByTimeAsync(adapter.intervalMs * 3);
		expect(table.calls.getWatermark).toBe(polls);
		release();
		await switching;
		await adapter._tick();
		await layer.settled();
		expect(tombstones(table)).toEqual([]);
		expect(courseNames(layer.file.contents().x_RMS)).toEqual(['Biología', 'Cálculo', 'Física', 'Química']);
	});
});

describe('offline at connect', () => {
	afterEach(() => connectivityMonitor.set(true));
	it.each([
		['data held before signing in', false],
		['a course added while offline', true]
	])('%s is uploaded once the network is back, and "Sincronizado" comes only after', async (_name, addWhileOffline) => {
		const table = accountOfA();
		const layer = await loaded({ ACT: 'p', SEM: [['p', { name: 'Mío' }]], p_RMS: [['m1', course('Historia')]] });
		connectivityMonitor.set(false);
		const router = layer.router;
		const adapter = adapterFor(layer, table, 'u1', { online: () => connectivityMonitor.online });
		await router.setAdapter(adapter);
		if (addWhileOffline) layer.root.ramos.add(course('Arte'));
		await layer.settled();
		expect(router.status).toBe('offline');
		const release = table.hold('bulkInsertIfNew');
		connectivityMonitor.set(true);
		await vi.waitFor(() => expect(table.calls.bulkInsertIfNew).toBe(1));
		expect(router.status).not.toBe('idle');
		release();
		await vi.waitFor(() => expect(router.status).toBe('idle'));
		const names = table.rows.filter((r) => r.semester_id === 'p' && r.feature === 'ramos').map((r) => (r.payload as { name: string }).name);
		expect(names.sort()).toEqual(addWhileOffline ? ['Arte', 'Historia'] : ['Historia']);
		expect(table.row('p', 'semesters', 'p')?.payload).toEqual({ name: 'Mío' });
	});
});

describe("the first account's sign-in", () => {
	it('semesters pushed while signed out count as never pushed: a later course goes after its semester row', async () => {
		const { root, table, router, settled } = await signedIn({
			PSH: ['p', 'q'],
			ACT: 'p',
			SEM: [['p', { name: 'Mío' }], ['q', { name: 'Vacío' }]],
			p_RMS: [['m1', course('Historia')]]
		});
		expect([...router._pushedSemesters]).toEqual(['p']);
		await root.select('q');
		root.ramos.add(course('Arte'));
		await settled();
		expect(table.row('q', 'semesters', 'q')?.payload).toEqual({ name: 'Vacío' });
	});

	it.each([
		['at the first pull', true],
		['at a later poll', false]
	])("a new device's empty placeholder does not outlive the account's semesters arriving %s", async (_name, first) => {
		const table = first ? accountOfA() : new FakeTable();
		const { root, adapter, settled } = await signedIn({}, table);
		if (!first) accountOfA(table);
		await adapter._tick();
		await settled();
		expect([...root.semestres.values()].map((s) => s.name)).toEqual(['Otoño']);
		expect(table.rows.filter((r) => r.feature === 'semesters').map((r) => r.entity_id)).toEqual(['x']);
	});
});

describe('remote payloads', () => {
	it.each([
		['a semester without a name', 'semesters', 'bad', {}],
		['a semester whose name is a number', 'semesters', 'bad', { name: 7 }],
		['a course without a colour', 'ramos', 'r9', { name: 'Sin color' }],
		['a course whose name is not text', 'ramos', 'r9', { name: ['x'], color: '#fff' }],
		['a to-do without text', 'todos', 't9', { completed: false }],
		['an event without a category', 'schedule', 'e9', { title: 'Clase' }],
		['a scenario without rules', 'escenarios', 'z9', { name: 'Plan' }]
	])('%s is skipped with a warning; the batch and the watermark go on', async (_name, feature, entityId, payload) => {
		const table = new FakeTable();
		remote(table, feature === 'semesters' ? entityId : 'x', feature, entityId, payload);
		accountOfA(table);
		const last = table.sequence;
		const { root, router, file } = await signedIn({}, table);
		expect([root.active, [...root.semestres.keys()], courseNames(root.ramos.list())]).toEqual([
			'Otoño',
			['x'],
			['Cálculo', 'Física', 'Química']
		]);
		expect(file.contents()[watermarkKey('u1')]).toBeGreaterThanOrEqual(last);
		expect(router.status).toBe('idle');
		expect(console.warn).toHaveBeenCalledWith('[Sync:Polling] row skipped:', expect.any(String), expect.objectContaining({ entity_id: entityId }));
		expect(tombstones(table)).toEqual([]);
	});
});

describe('remote colours', () => {
	it('a course colour holding more than a hex colour is stored as the neutral grey', async () => {
		const table = new FakeTable();
		remote(table, 'x', 'ramos', 'r9', { name: 'Tapiz', color: '#ef4444;position:fixed;inset:0' });
		accountOfA(table);
		const { root, file } = await signedIn({}, table);
		expect(root.ramos.list().find(([id]) => id === 'r9')?.[1].color).toBe('#64748b');
		expect(JSON.stringify(file.contents())).not.toContain('position:fixed');
	});
});

describe('clearing the local data', () => {
	it('during a poll: the poll writes nothing back, and the data come back after the reload', async () => {
		const table = accountOfA();
		const { router, adapter, file } = await signedIn({}, table);
		remote(table, 'x', 'ramos', 'r4', course('Biología'));
		const release = table.hold('changesSince');
		const polling = adapter._tick();
		await vi.waitFor(() => expect(table.calls.changesSince).toBeGreaterThan(1));
		const clearing = router.clearLocalData();
		release();
		await Promise.all([polling, clearing]);
		await new Promise((resolve) => setTimeout(resolve, 0));
		expect(file.contents()).toEqual({});
		// The reload: the same file, a new page.
		const again = await signedIn(file.contents(), table);
		expect([again.root.active, courseNames(again.root.ramos.list())]).toEqual(['Otoño', ['Biología', 'Cálculo', 'Física', 'Química']]);
	});
});

describe('records left out of the store file at load', () => {
	it('are not pushed as deletions: the account and its other devices keep them', async () => {
		const table = new FakeTable();
		remote(table, 'a', 'semesters', 'a', { name: 'A' });
		remote(table, 'a', 'ramos', 'r1', course('Cálculo'));
		remote(table, 'a', 'ramos', 'r2', course('Física'));
		const { file, root } = await signedIn(
			{
				[SYNC_USER_KEY]: 'u1',
				[watermarkKey('u1')]: 3,
				PSH: ['a'],
				ACT: 'a',
				SEM: [['a', { name: 'A' }]],
				a_RMS: [['r1', { color: '#3b82f6' }], ['r2', course('Física')]],
				...synced('a', 'semesters', 'a', 1, { name: 'A' }),
				...synced('a', 'ramos', 'r1', 2, course('Cálculo')),
				...synced('a', 'ramos', 'r2', 3, course('Física'))
			},
			table
		);
		expect(root.keptAsideRecords).toBe(1);
		expect(table.row('a', 'ramos', 'r1')!.payload).toEqual(course('Cálculo'));
		const stored = file.contents();
		expect(stored[lksPayloadKey('a', 'ramos', 'r1')]).toBeUndefined();
		expect(stored[lksSeqKey('a', 'ramos', 'r1')]).toBeUndefined();
		expect(stored[lksSeqKey('a', 'ramos', 'r2')]).toBe(3);
	});
});

describe("an empty semester the account already has", () => {
	it('stays, and stays active, when another semester row arrives', async () => {
		const table = new FakeTable();
		remote(table, 'a', 'semesters', 'a', { name: 'A' });
		const { root, adapter, settled } = await signedIn(
			{
				[SYNC_USER_KEY]: 'u1',
				[watermarkKey('u1')]: 1,
				ACT: 'a',
				SEM: [['a', { name: 'A' }]],
				...synced('a', 'semesters', 'a', 1, { name: 'A' })
			},
			table
		);
		remote(table, 'b', 'semesters', 'b', { name: 'B' });
		await adapter._tick();
		await settled();
		expect([[...root.semestres.keys()].sort(), root.activeId]).toEqual([['a', 'b'], 'a']);
	});
});
