import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChangeEvent } from './change-bus';
import { createDataLayer } from './test/test-fixture';

let layer: ReturnType<typeof createDataLayer>;

async function start(initial: Record<string, unknown> = {}) {
	layer = createDataLayer(initial);
	await layer.root.init();
	await layer.settled();
	layer.file.calls.length = 0;
	return layer;
}

const setKeys = () => layer.file.calls.filter((c) => c.cmd === 'plugin:store|set').map((c) => c.args!.key);

afterEach(async () => {
	await layer.settled();
	vi.restoreAllMocks();
});

describe('persist step', () => {
	const twoSemesters = {
		ACT: 'a',
		SEM: [['a', { name: 'A' }], ['b', { name: 'B' }]],
		a_RMS: [['r1', { name: 'Cálculo', color: '#3b82f6' }]],
		b_RMS: [['r9', { name: 'Otro', color: '#000000' }]],
		b_TOD: [['t9', { text: 'x', completed: false, createdAt: '' }]],
		ZELBORA_V2_LKS_SEQ_b_ramos_r9: 4
	};

	it('renaming a course rewrites only the active course list', async () => {
		const { root, file, settled } = await start(twoSemesters);
		root.ramos.update('r1', { name: 'Cálculo II', color: '#3b82f6' });
		await settled();
		expect(setKeys()).toEqual(['a_RMS']);
		expect(file.contents().a_RMS).toEqual([['r1', { name: 'Cálculo II', color: '#3b82f6' }]]);
	});

	it('a theme change writes PRE and reaches no push step', async () => {
		const { root, router, file, settled } = await start(twoSemesters);
		const pushed: ChangeEvent[] = [];
		router.setPushStep(async (e) => void pushed.push(e));
		root.preferences.setTheme('sakura');
		root.ramos.add({ name: 'Nuevo', color: '#10b981' });
		await settled();
		expect(setKeys()).toEqual(['PRE', 'a_RMS']);
		expect(file.contents().PRE).toMatchObject({ theme: 'sakura' });
		expect(pushed.map((e) => e.feature)).toEqual(['ramos']);
	});

	it('deleting a semester that is not active removes its data keys and keeps its sync keys', async () => {
		const { root, file, settled } = await start(twoSemesters);
		await root.remove('b');
		await settled();
		const contents = file.contents();
		expect(Object.keys(contents).sort()).toEqual(['ACT', 'SEM', 'ZELBORA_V2_LKS_SEQ_b_ramos_r9', 'a_RMS']);
		expect(contents.SEM).toEqual([['a', { name: 'A' }]]);
	});

	// A stop between the two writes must not leave lists without their semester: the next start
	// would take them back as a recovered semester, undoing the deletion.
	it('deleting a semester removes its lists before the semester list drops it', async () => {
		const { root, file, settled } = await start(twoSemesters);
		await root.remove('b');
		await settled();
		const writes = file.calls
			.filter((c) => c.cmd === 'plugin:store|set' || c.cmd === 'plugin:store|delete')
			.map((c) => c.args!.key as string);
		expect(writes.indexOf('SEM')).toBeGreaterThan(writes.lastIndexOf('b_TOD'));
		expect(writes.indexOf('SEM')).toBeGreaterThan(writes.lastIndexOf('b_RMS'));
	});

	it('a failed write is logged and later events are persisted', async () => {
		const { root, router, file, settled } = await start(twoSemesters);
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const pushed: string[] = [];
		router.setPushStep(async (e) => void pushed.push(e.entityId));
		file.failCommand('plugin:store|set', 'disk full');
		const lost = root.todos.add({ text: 'a', completed: false });
		await settled();
		expect(error).toHaveBeenCalledWith('[ChangeBus] Handler falló para evento:', expect.objectContaining({ entityId: lost }), 'disk full');
		expect(pushed).toEqual([]);

		file.failCommand('plugin:store|set', null);
		const next = root.todos.add({ text: 'b', completed: false });
		await settled();
		expect((file.contents().a_TOD as [string][]).map(([id]) => id)).toEqual([lost, next]);
	});
});

describe('store routines', () => {
	it('patching a stored list patches, appends and cuts one pair', async () => {
		const { router, file } = await start({ ACT: 'a', SEM: [['a', { name: 'A' }]], b_SCH: [['e1', { id: 'e1', category: 'exam' }]] });
		await router.persist.patchStored('schedule', 'b', 'missing', null);
		expect(setKeys()).toEqual([]);
		await router.persist.patchStored('schedule', 'b', 'e2', { id: 'e2', category: 'lab' });
		await router.persist.patchStored('schedule', 'b', 'e1', { id: 'e1', category: 'viaje' });
		expect(file.contents().b_SCH).toEqual([
			['e1', { id: 'e1', category: 'viaje' }],
			['e2', { id: 'e2', category: 'lab' }]
		]);
		await router.persist.patchStored('schedule', 'b', 'e1', null);
		await router.persist.patchStored('todos', 'c', 't1', { text: 't', completed: false, createdAt: '' });
		await router.persist.patchStored('preferences', 'b', '__global__', { theme: 'nord' });
		expect(file.contents()).toMatchObject({
			b_SCH: [['e2', { id: 'e2', category: 'lab' }]],
			c_TOD: [['t1', { text: 't', completed: false, createdAt: '' }]]
		});
		expect(file.contents()).not.toHaveProperty('PRE');
	});

	it('a semester has content when one of its lists holds a record', async () => {
		// The scenario lacks fields the program fills in on reading.
		const warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
		const { router } = await start({ ACT: 'a', SEM: [['a', { name: 'A' }]], b_RMS: [], b_ESC: [['s', { name: 'E', scriptRaw: '' }]] });
		expect(await router.persist.semesterHasContent('b')).toBe(true);
		expect(await router.persist.semesterHasContent('a')).toBe(false);
		expect(warnings).toHaveBeenCalledWith('[DataRoot] values left out or mended:', expect.any(Number), '; store file copied as', expect.any(String));
	});
});

describe('bulk changes', () => {
	it('two thousand added events cost one write of the schedule list, and every one is stored', async () => {
		const { root, router, file, settled } = await start({ ACT: 'a', SEM: [['a', { name: 'A' }]] });
		const pushed: string[] = [];
		router.setPushStep(async (e) => void pushed.push(e.entityId));
		for (let i = 0; i < 2000; i++) root.schedule.add({ id: `ev-${i}`, category: 'book', date: '2026-03-02' });
		await settled();
		expect(setKeys()).toEqual(['a_SCH']);
		expect((file.contents().a_SCH as unknown[]).length).toBe(2000);
		expect(pushed).toHaveLength(2000);
	});

	it('a change queued for another feature still writes each feature once', async () => {
		const { root, file, settled } = await start({ ACT: 'a', SEM: [['a', { name: 'A' }]] });
		root.schedule.add({ id: 'e1', category: 'book', date: '2026-03-02' });
		root.todos.add({ text: 'Guía', completed: false });
		root.schedule.add({ id: 'e2', category: 'book', date: '2026-03-03' });
		await settled();
		expect(setKeys()).toEqual(['a_TOD', 'a_SCH']);
		expect(file.contents().a_SCH).toHaveLength(2);
	});
});
