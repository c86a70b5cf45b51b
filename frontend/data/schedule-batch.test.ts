// Many events added as one change: one "created" per record, one write of the list holding
// all of them, and one bulk insert when signed in.
import { afterEach, describe, expect, it } from 'vitest';
import type { ChangeEvent, EntityFeature } from './change-bus';
import type { ScheduleEvent } from './records';
import { createDataLayer } from './test/test-fixture';
import type { BulkEntry } from '../sync/backend-client';
import type { PullResult, PushResult, SyncAdapter } from '../sync/sync-adapter';

let layer: ReturnType<typeof createDataLayer>;
afterEach(() => layer.settled());

const semester = { ACT: 'a', SEM: [['a', { name: 'A' }]] };
const imported = (n: number, from = 0): ScheduleEvent[] =>
	Array.from({ length: n }, (_, i) => ({ id: `uid-${from + i}@cal`, title: `Clase ${from + i}`, category: 'book', daysOfWeek: [1], startTime: '08:30', endTime: '10:00' }));

async function start(initial: Record<string, unknown> = semester, options?: { push?: boolean }) {
	layer = createDataLayer(initial, options);
	await layer.root.init();
	await layer.settled();
	layer.file.calls.length = 0;
	layer.events.length = 0;
	return layer;
}

/** Every list written to the active semester's schedule key, in order. */
const scheduleWrites = () =>
	layer.file.calls.filter((c) => c.cmd === 'plugin:store|set' && c.args!.key === 'a_SCH').map((c) => c.args!.value as [string, ScheduleEvent][]);

describe('schedule addMany', () => {
	it('emits one "created" per event and writes the list once, holding every event in order', async () => {
		const { root, events, settled } = await start();
		const batch = imported(2000);
		expect(root.schedule.addMany(batch)).toEqual(batch.map((e) => e.id));
		await settled();
		expect(events).toHaveLength(2000);
		expect(events.every((e) => e.feature === 'schedule' && e.action === 'created' && e.semesterId === 'a')).toBe(true);
		const writes = scheduleWrites();
		expect(writes).toHaveLength(1);
		expect(writes[0].map(([id]) => id)).toEqual(batch.map((e) => e.id));
	});

	it('never writes part of a batch, whatever is changed around it', async () => {
		const { root, settled } = await start();
		const batch = imported(500);
		root.schedule.add({ id: 'before', category: 'exam', date: '2026-03-09' });
		root.schedule.addMany(batch);
		root.schedule.add({ id: 'after', category: 'exam', date: '2026-03-10' });
		await settled();
		const batchIds = new Set(batch.map((e) => e.id));
		const writes = scheduleWrites();
		expect(writes.length).toBeGreaterThan(0);
		for (const list of writes) expect([0, 500]).toContain(list.filter(([id]) => batchIds.has(id)).length);
		expect(writes.at(-1)!.map(([id]) => id)).toEqual(['before', ...batchIds, 'after']);
	});

	it('replaces events of the same id in place, so importing twice does not double them', async () => {
		const { root, settled, file } = await start();
		root.schedule.addMany(imported(3));
		await settled();
		root.schedule.addMany(imported(3).map((e) => ({ ...e, title: 'Otra vez' })));
		await settled();
		const stored = file.contents().a_SCH as [string, ScheduleEvent][];
		expect(stored.map(([id, e]) => [id, e.title])).toEqual(imported(3).map((e) => [e.id, 'Otra vez']));
	});

	it('an empty batch changes nothing', async () => {
		const { root, events, settled } = await start();
		expect(root.schedule.addMany([])).toEqual([]);
		await settled();
		expect([events, scheduleWrites()]).toEqual([[], []]);
	});

	it('hands each event to a stand-in push step once, after the list is stored', async () => {
		const { root, router, settled } = await start();
		const pushed: string[] = [];
		router.setPushStep(async (e) => {
			expect(scheduleWrites()).toHaveLength(1);
			pushed.push(e.entityId);
		});
		root.schedule.addMany(imported(50));
		await settled();
		expect(pushed).toEqual(imported(50).map((e) => e.id));
	});
});

class RecordingAdapter implements SyncAdapter {
	readonly id = 'polling' as const;
	readonly userId = 'user-1';
	connected = true;
	pushes: ChangeEvent[] = [];
	inserts: { semesterId: string; feature: EntityFeature; ids: string[] }[] = [];
	constructor(private readonly onServer: string[] = []) {}
	async connect() {}
	disconnect() {}
	async push(event: ChangeEvent): Promise<PushResult> {
		this.pushes.push(event);
		return { accepted: true, serverSequence: 1 };
	}
	async pull(watermark: number): Promise<PullResult> {
		return { changes: [], watermark };
	}
	onRemoteChanges() {
		return () => {};
	}
	async simulateReceiveEvents() {}
	async insertNew(semesterId: string, feature: EntityFeature, entries: BulkEntry[]): Promise<string[]> {
		this.inserts.push({ semesterId, feature, ids: entries.map((e) => e.entityId) });
		return entries.map((e) => e.entityId).filter((id) => this.onServer.includes(id));
	}
}

describe('a batch while signed in', () => {
	it('goes to the server in one bulk insert; only records the server already held go one by one', async () => {
		const { root, router, settled } = await start(semester, { push: true });
		const adapter = new RecordingAdapter(['uid-1@cal']);
		await router.setAdapter(adapter);
		await settled();
		adapter.pushes.length = 0;
		adapter.inserts.length = 0;
		root.schedule.addMany(imported(1000));
		await settled();
		expect(adapter.inserts).toEqual([{ semesterId: 'a', feature: 'schedule', ids: imported(1000).map((e) => e.id) }]);
		// The semester's own row goes first, as this account has not pushed it yet.
		expect(adapter.pushes.map((e) => [e.feature, e.entityId, (e.payload as ScheduleEvent | undefined)?.title])).toEqual([
			['semesters', 'a', undefined],
			['schedule', 'uid-1@cal', 'Clase 1']
		]);
		expect(scheduleWrites()).toHaveLength(1);
	});
});
