import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChangeEvent } from '../data/change-bus';
import { FakeTable } from './test/fake-table';
import { CONFLICT_LOG_KEY } from './merge';
import { asideKey, lksPayloadKey, lksSeqKey, OUTBOX_KEY, SYNC_USER_KEY, watermarkKey } from './bookkeeping-keys';
import { SyncBookkeeping } from './bookkeeping';
import { PollingSyncAdapter, type PollingOptions } from './polling-adapter';
import type { RemoteEvent } from './sync-adapter';

function memoryStore(initial: Record<string, unknown> = {}) {
	const values = new Map<string, unknown>(Object.entries(structuredClone(initial)));
	return {
		values,
		get: async <T>(key: string) => (values.has(key) ? (structuredClone(values.get(key)) as T) : null),
		save: async (key: string, value: unknown) => void values.set(key, structuredClone(value)),
		saveMany: async (entries: [string, unknown][]) => {
			for (const [key, value] of entries) values.set(key, structuredClone(value));
		},
		remove: async (key: string) => void values.delete(key),
		keys: async () => [...values.keys()]
	};
}

/** Adapters of the running test: disconnected after it, so that no poll of theirs runs into the next. */
let connected: PollingSyncAdapter[] = [];

function setUp(initial: Record<string, unknown> = {}, options: Partial<PollingOptions> = {}) {
	const table = new FakeTable();
	const store = memoryStore({ [SYNC_USER_KEY]: 'u1', ...initial });
	const adapter = new PollingSyncAdapter({
		table,
		store,
		bookkeeping: new SyncBookkeeping(store),
		deviceId: 'device-1',
		currentUser: () => ({ id: 'u1' }),
		online: () => true,
		intervalMs: 500,
		...options
	});
	connected.push(adapter);
	const received: RemoteEvent[][] = [];
	adapter.onRemoteChanges(async (events) => void received.push(events));
	return { table, store, adapter, received, value: (key: string) => store.values.get(key) };
}

const course = (name: string, color = '#3b82f6') => ({ name, color });
const pushOf = (payload: unknown, entityId = 'r1'): ChangeEvent => ({
	semesterId: 's1',
	feature: 'ramos',
	entityId,
	action: payload === null ? 'deleted' : 'updated',
	payload,
	deviceId: 'device-1',
	origin: 'local',
	timestamp: 0
});
const seqKey = (entityId = 'r1') => lksSeqKey('s1', 'ramos', entityId);
const payloadKey = (entityId = 'r1') => lksPayloadKey('s1', 'ramos', entityId);

beforeEach(() => {
	vi.spyOn(console, 'log').mockImplementation(() => {});
	vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
	for (const adapter of connected) adapter.disconnect();
	connected = [];
	vi.useRealTimers();
	vi.restoreAllMocks();
});

describe('push', () => {
	// [case, server row before (null: none), last known (seq, payload), pushed payload, expected]
	const cases: [
		string,
		{ payload: unknown; writes: number } | null,
		[number, unknown] | null,
		unknown,
		{ accepted: boolean; server: unknown; known: [number, unknown] | null; log: number; calls: string[]; conflict: boolean }
	][] = [
		[
			'the first conditional update takes',
			{ payload: course('A'), writes: 1 },
			[1, course('A')],
			course('B'),
			{ accepted: true, server: course('B'), known: [2, course('B')], log: 0, calls: ['casUpdate'], conflict: false }
		],
		[
			'a record never synced is inserted at sequence 0',
			null,
			null,
			course('A'),
			{ accepted: true, server: course('A'), known: [1, course('A')], log: 0, calls: ['casUpdate', 'insertIfNew'], conflict: false }
		],
		[
			'a row moved on is merged, then updated at its sequence',
			{ payload: course('A', '#10b981'), writes: 2 },
			[1, course('A')],
			course('B'),
			{
				accepted: true,
				server: course('B', '#10b981'),
				known: [3, course('B', '#10b981')],
				log: 0,
				calls: ['casUpdate', 'getRow', 'casUpdate'],
				conflict: false
			}
		],
		[
			'an edit against a deletion is rejected and logged',
			{ payload: null, writes: 2 },
			[1, course('A')],
			course('B'),
			{ accepted: false, server: null, known: [1, course('A')], log: 1, calls: ['casUpdate', 'getRow'], conflict: true }
		],
		[
			'both deleted: rejected, not logged here',
			{ payload: null, writes: 2 },
			[1, course('A')],
			null,
			{ accepted: false, server: null, known: [1, course('A')], log: 0, calls: ['casUpdate', 'getRow'], conflict: true }
		]
	];
	it.each(cases)('%s', async (_name, server, known, payload, expected) => {
		const initial = known ? { [seqKey()]: known[0], [payloadKey()]: known[1] } : {};
		const { table, adapter, value } = setUp(initial);
		await adapter.connect();
		if (server) for (let i = 0; i < server.writes; i++) table.put({ semester_id: 's1', feature: 'ramos', entity_id: 'r1', payload: i === server.writes - 1 ? server.payload : course('A') });
		table.calls = {};
		const result = await adapter.push(pushOf(payload));
		expect(result.accepted).toBe(expected.accepted);
		expect(result.conflict !== undefined).toBe(expected.conflict);
		expect(table.row('s1', 'ramos', 'r1')?.payload ?? null).toEqual(expected.server);
		expect(value(seqKey()) === undefined ? null : [value(seqKey()), value(payloadKey())]).toEqual(expected.known);
		expect(((value(CONFLICT_LOG_KEY) as unknown[]) ?? []).length).toBe(expected.log);
		expect(Object.entries(table.calls).flatMap(([op, n]) => Array(n).fill(op)).sort()).toEqual([...expected.calls].sort());
		expect(value(OUTBOX_KEY) ?? []).toEqual([]);
	});

	it('a request that fails puts the entity in the outbox, unlogged, and the next tick sends its stored state', async () => {
		const { table, adapter, value, store } = setUp({ s1_RMS: [['r1', course('Guardado')]] });
		await adapter.connect();
		table.down = true;
		const result = await adapter.push(pushOf(course('A')));
		expect(result).toMatchObject({ accepted: false, failed: true });
		expect(value(OUTBOX_KEY)).toEqual([{ semesterId: 's1', feature: 'ramos', entityId: 'r1', deleted: false }]);
		expect(value(CONFLICT_LOG_KEY)).toBeUndefined();
		expect(adapter.hasUnsent).toBe(true);
		await adapter._tick();
		expect(adapter.hasUnsent).toBe(true);
		table.down = false;
		await adapter._tick();
		expect(table.row('s1', 'ramos', 'r1')?.payload).toEqual(course('Guardado'));
		expect([adapter.hasUnsent, await store.get(OUTBOX_KEY)]).toEqual([false, []]);
	});

	it('an accepted merge hands the merged record to the local data', async () => {
		const { table, adapter, received } = setUp({ [seqKey()]: 1, [payloadKey()]: course('A') });
		await adapter.connect();
		table.put({ semester_id: 's1', feature: 'ramos', entity_id: 'r1', payload: course('A') });
		table.put({ semester_id: 's1', feature: 'ramos', entity_id: 'r1', payload: course('A', '#10b981') });
		await adapter.push(pushOf(course('B')));
		await vi.waitFor(() => expect(received).toHaveLength(1));
		expect(received[0]).toMatchObject([{ entityId: 'r1', payload: course('B', '#10b981'), origin: 'remote', sequence: 3 }]);
	});
});

describe('pull', () => {
	const twelve = (table: FakeTable) => {
		for (let i = 1; i <= 12; i++) table.put({ semester_id: 's1', feature: 'ramos', entity_id: `r${i}`, payload: course(`R${i}`) });
	};
	it.each([
		['a cap of 5 on the service', { cap: 5 }, {}, 3],
		['a page of 5', {}, { pageSize: 5 }, 3],
		['the default page', {}, {}, 1]
	])('12 rows under %s arrive in pages, up to the highest sequence', async (_name, tableSettings, options, requests) => {
		const { table, adapter } = setUp({}, options);
		Object.assign(table, tableSettings);
		twelve(table);
		await adapter.connect();
		table.calls = {};
		const { changes, watermark } = await adapter.pull(0);
		expect(changes.map((e) => e.entityId)).toEqual(Array.from({ length: 12 }, (_, i) => `r${i + 1}`));
		expect(watermark).toBe(12);
		expect(table.calls).toEqual({ getWatermark: 1, changesSince: requests });
	});

	it('the next page is asked for while a page is applied, and the watermark moves only with each apply', async () => {
		const { table, adapter, value } = setUp({}, { pageSize: 5 });
		twelve(table);
		let release = () => {};
		const applied: string[][] = [];
		adapter.onRemoteChanges(async (events) => {
			if (applied.length === 0) await new Promise<void>((done) => (release = done));
			applied.push(events.map((e) => e.entityId));
		});
		const connecting = adapter.connect();
		await vi.waitFor(() => expect(table.calls.changesSince).toBe(2));
		expect([applied, value(watermarkKey('u1'))]).toEqual([[], undefined]);
		release();
		await connecting;
		expect(applied.flat()).toEqual(Array.from({ length: 12 }, (_, i) => `r${i + 1}`));
		expect([table.calls.changesSince, value(watermarkKey('u1'))]).toEqual([3, 12]);
	});

	// [case, rows (the last one this device's own, known to it, when `ownLast`), failing changesSince pass, the calls' sizes and finality]
	it.each([
		['one page', 4, false, null, [[4, true]]],
		['three pages', 12, false, null, [[5, false], [5, false], [2, true]]],
		['a last page with nothing to apply', 6, true, null, [[5, false], [0, true]]],
		['a failed second page', 12, false, 1, [[5, false], [0, true]]]
	])('a pull of pages of 5, %s, ends with a final call', async (_name, count, ownLast, failing, expected) => {
		const { table, adapter } = setUp(ownLast ? { [seqKey(`r${count}`)]: count } : {}, { pageSize: 5 });
		for (let i = 1; i <= count; i++) {
			const own = ownLast && i === count;
			table.put({ semester_id: 's1', feature: 'ramos', entity_id: `r${i}`, payload: course(`R${i}`), device_id: own ? 'device-1' : 'device-2' });
		}
		if (failing !== null) table.failOnce('changesSince', failing);
		const calls: [number, boolean | undefined][] = [];
		adapter.onRemoteChanges(async (events, final) => void calls.push([events.length, final]));
		await adapter.connect();
		expect(calls).toEqual(expected);
	});

	it.each([
		['a first pull of the account asks for its first page along with the highest sequence', {}, 1, 12],
		['a first pull from a watermark asks for the highest sequence first', { [watermarkKey('u1')]: 6 }, 0, 6]
	])('%s', async (_name, initial, pagesAsked, rows) => {
		const { table, adapter, received } = setUp(initial);
		twelve(table);
		const release = table.hold('getWatermark');
		const connecting = adapter.connect();
		await vi.waitFor(() => expect(table.calls.getWatermark).toBe(1));
		expect(table.calls.changesSince ?? 0).toBe(pagesAsked);
		release();
		await connecting;
		expect([table.calls.changesSince, received.flat().length]).toEqual([1, rows]);
	});

	it("a first pull's requests travel while another account's bookkeeping goes, and its rows are applied after", async () => {
		const { table, adapter, store, received, value } = setUp({ [SYNC_USER_KEY]: 'u0', [seqKey()]: 4 });
		twelve(table);
		let release = () => {};
		const adopted = new Promise<void>((done) => (release = done));
		const save = store.save;
		store.save = async (key, saved) => {
			if (key === SYNC_USER_KEY) await adopted;
			return save(key, saved);
		};
		const connecting = adapter.connect();
		await vi.waitFor(() => expect(table.calls).toEqual({ getWatermark: 1, changesSince: 1 }));
		expect([received, value(seqKey())]).toEqual([[], undefined]);
		release();
		await connecting;
		expect(received.flat()).toHaveLength(12);
	});

	it('a quiet poll is one request', async () => {
		const { table, adapter } = setUp({ [watermarkKey('u1')]: 12 });
		twelve(table);
		await adapter.connect();
		table.calls = {};
		await adapter._tick();
		expect(table.calls).toEqual({ getWatermark: 1 });
	});

	it("a pull leaves the rows' last known keys to the apply, which stores them once it holds the records", async () => {
		const { table, adapter, store } = setUp({ [seqKey()]: 3, [payloadKey()]: course('Viejo') });
		table.put({ semester_id: 's1', feature: 'ramos', entity_id: 'r1', payload: course('R') });
		const { changes } = await (async () => {
			await adapter.connect();
			return adapter.pull(0);
		})();
		expect(changes.map((e) => [e.entityId, e.sequence])).toEqual([['r1', 1]]);
		expect([await store.get(seqKey()), await store.get(payloadKey())]).toEqual([3, course('Viejo')]);
	});

	it.each([
		['known to this device: skipped, the watermark still moves', 1, []],
		['not known (data cleared): applied', 0, ['r1']]
	])('a row of this device %s', async (_name, known, applied) => {
		const { table, adapter, received, value } = setUp(known ? { [seqKey()]: known } : {});
		table.put({ semester_id: 's1', feature: 'ramos', entity_id: 'r1', payload: course('A'), device_id: 'device-1' });
		await adapter.connect();
		expect(received.flat().map((e) => e.entityId)).toEqual(applied);
		expect(value(watermarkKey('u1'))).toBe(1);
	});

	it('bad rows are skipped with a warning and block neither the batch nor the watermark', async () => {
		const { table, adapter, received, value } = setUp();
		const bad = [
			{ semester_id: 's1', feature: 'preferences', entity_id: 'p', payload: {} },
			{ semester_id: '', feature: 'ramos', entity_id: 'r0', payload: {} },
			{ semester_id: 's1', feature: 'ramos', entity_id: '', payload: {} },
			{ semester_id: 's1', feature: 'ramos', entity_id: 'r9', payload: [1, 2] },
			{ semester_id: 's1', feature: 'ramos', entity_id: 'r8', payload: 'texto' }
		];
		for (const row of bad) table.put(row as never);
		table.put({ semester_id: 's1', feature: 'ramos', entity_id: 'r1', payload: course('A') });
		table.put({ semester_id: 's1', feature: 'todos', entity_id: 't1', payload: null });
		await adapter.connect();
		expect(received.flat().map((e) => e.entityId)).toEqual(['r1', 't1']);
		expect(value(watermarkKey('u1'))).toBe(7);
		expect(console.warn).toHaveBeenCalledTimes(bad.length);
	});

	it('a row of an entity in the outbox is left to the retry', async () => {
		const { table, adapter, received, value } = setUp({ [seqKey()]: 1 });
		await adapter.connect();
		table.down = true;
		await adapter.push(pushOf(course('A')));
		table.down = false;
		table.put({ semester_id: 's1', feature: 'ramos', entity_id: 'r1', payload: course('B') });
		table.put({ semester_id: 's1', feature: 'ramos', entity_id: 'r2', payload: course('C') });
		const { changes } = await adapter.pull(0);
		expect(changes.map((e) => e.entityId)).toEqual(['r2']);
		changes.length = 0;
		expect([changes, value(seqKey()), received]).toEqual([[], 1, []]);
	});
});

describe('tick and connection', () => {
	it('the watermark is stored only after the apply, and not when it failed', async () => {
		const { table, adapter, store, value } = setUp();
		table.put({ semester_id: 's1', feature: 'ramos', entity_id: 'r1', payload: course('A') });
		const seen: unknown[] = [];
		adapter.onRemoteChanges(async () => {
			seen.push(await store.get(watermarkKey('u1')));
			throw new Error('apply failed');
		});
		await adapter.connect();
		expect([seen, value(watermarkKey('u1')), adapter._deviceWatermark]).toEqual([[null], undefined, 0]);
		adapter.onRemoteChanges(async () => {});
		await adapter._tick();
		expect(value(watermarkKey('u1'))).toBe(1);
	});

	it('connects once when asked twice, and polls with one timer at the interval', async () => {
		vi.useFakeTimers();
		const currentUser = vi.fn(() => ({ id: 'u1' }));
		const { table, adapter } = setUp({}, { currentUser });
		await Promise.all([adapter.connect(), adapter.connect()]);
		expect([currentUser.mock.calls.length, table.calls.getWatermark]).toEqual([1, 1]);
		await vi.advanceTimersByTimeAsync(499);
		expect(table.calls.getWatermark).toBe(1);
		await vi.advanceTimersByTimeAsync(1);
		expect(table.calls.getWatermark).toBe(2);
		await vi.advanceTimersByTimeAsync(500 * 4);
		expect(table.calls.getWatermark).toBe(6);
		expect(vi.getTimerCount()).toBe(1);
	});

	it('a tick asked for while one runs waits for it instead of starting another', async () => {
		const { table, adapter } = setUp();
		await adapter.connect();
		table.calls = {};
		await Promise.all([adapter._tick(), adapter._tick()]);
		expect(table.calls.getWatermark).toBe(1);
	});

	it('a disconnect during the first tick leaves no timer and stores the watermark', async () => {
		vi.useFakeTimers();
		const { table, adapter, value } = setUp({ [watermarkKey('u1')]: 4 });
		table.sequence = 4;
		table.put({ semester_id: 's1', feature: 'ramos', entity_id: 'r1', payload: course('A') });
		const connecting = adapter.connect();
		await Promise.resolve();
		await Promise.resolve();
		adapter.disconnect();
		await connecting;
		expect([vi.getTimerCount(), adapter.connected, adapter.userId]).toEqual([0, false, null]);
		await vi.advanceTimersByTimeAsync(0);
		expect(value(watermarkKey('u1'))).toBe(4);
	});

	it.each([
		['offline', { online: () => false }],
		['signed out', { currentUser: () => null }]
	])('connect while %s does not connect', async (_name, options) => {
		const { adapter, table } = setUp({}, options);
		await adapter.connect();
		expect([adapter.connected, table.calls]).toEqual([false, {}]);
	});

	it.each([
		['another user: the bookkeeping is set aside first', 'u0', true as boolean | 'pushed'],
		['no user named yet: the current one adopts it, without the semesters "pushed" signed out', undefined, 'pushed'],
		['the same user: kept', 'u1', false]
	])('bookkeeping of %s', async (_name, owner, dropped) => {
		const kept = { [watermarkKey('u0')]: 9, [CONFLICT_LOG_KEY]: [] };
		const bookkeeping = { [seqKey()]: 3, [payloadKey()]: course('A'), PSH: ['s1'], [OUTBOX_KEY]: [] };
		const onAccountChange = vi.fn();
		const { adapter, store } = setUp({ ...kept, ...bookkeeping }, { onAccountChange });
		if (owner === undefined) await store.remove(SYNC_USER_KEY);
		else await store.save(SYNC_USER_KEY, owner);
		await adapter.connect();
		const left = Object.fromEntries(store.values);
		const { PSH: _pushed, ...unpushed } = bookkeeping;
		const expected = dropped === 'pushed' ? unpushed : dropped ? { [asideKey('u0')]: bookkeeping } : bookkeeping;
		expect(left).toEqual({ ...kept, ...expected, [SYNC_USER_KEY]: 'u1' });
		expect(onAccountChange).toHaveBeenCalledTimes(dropped ? 1 : 0);
	});
});
