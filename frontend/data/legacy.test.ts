import { describe, expect, it } from 'vitest';
import { setInvoke } from '../native/invoke';
import { ChangeBus } from './change-bus';
import { DataRoot } from './data-root.svelte';
import { PersistentStore } from './store';
import { SyncRouter } from '../sync/sync-router.svelte';
import { createStoreStandIn } from './test/store-stand-in';
import { LEGACY_DAY_NUMBERS, legacySummary, migrateLegacy, removeLegacyKeys, type LegacyStorage, type LegacyStore } from './legacy';

function storage(items: Record<string, unknown>): LegacyStorage & { items: Map<string, string> } {
	const map = new Map(Object.entries(items).map(([k, v]) => [k, typeof v === 'string' ? v : JSON.stringify(v)]));
	return {
		items: map,
		getItem: (key) => map.get(key) ?? null,
		removeItem: (key) => void map.delete(key),
		key: (i) => [...map.keys()][i] ?? null,
		get length() {
			return map.size;
		}
	};
}

function store(initial: Record<string, unknown> = {}): LegacyStore & { data: Record<string, unknown> } {
	const data: Record<string, unknown> = structuredClone(initial);
	return { data, get: async (key) => (key in data ? structuredClone(data[key]) : null) as never, save: async (key, value) => void (data[key] = structuredClone(value)) };
}

const previous = {
	ZELBORA_SEMESTER_V1: { list: ['2025-2', '2026-1'], active: 1 },
	ZELBORA_PREFERENCES_V1: { general: { theme: 'nord' } },
	'ZELBORA_ROOT_STORE_V1_2025-2': { ramos: [['r0', { nombre: 'Viejo', color: '#000000' }]] },
	'ZELBORA_ROOT_STORE_V1_2026-1': {
		ramos: [['r1', { nombre: 'Cálculo', color: '#3b82f6' }]],
		horarios: [
			['h1', { ramoId: 'r1', type: 'book', start: '08:30', end: '10:00', day: 'X' }],
			['h2', { ramoId: 'gone', type: 'lab', start: '11:00', end: '12:00', day: 'D', location: 'Lab 3' }]
		],
		events: [['e1', { ramoId: 'r1', title: 'Certamen', dueDate: '2026-04-15', location: 'Sala 1', description: 'Cap. 1-3' }]],
		notas: { ramos: [{}, {}] }
	},
	ZELBORA_V2_DEVICE_ID: 'device'
};

describe('legacySummary', () => {
	it.each<[string, Record<string, unknown>, unknown]>([
		['none without the list', {}, null],
		['none for the text null', { ZELBORA_SEMESTER_V1: 'null' }, null],
		['none for text that does not parse', { ZELBORA_SEMESTER_V1: '{' }, null],
		['none for an empty list', { ZELBORA_SEMESTER_V1: { list: [] } }, null],
		['counts every part', previous, { semesters: 2, ramos: 2, horarios: 2, events: 1, notasRamos: 2 }],
		[
			'skips malformed parts and names one by one',
			{ ZELBORA_SEMESTER_V1: { list: ['a', 7] }, ZELBORA_ROOT_STORE_V1_a: { ramos: 'x', horarios: [['h', {}], 'bad', [1, {}]], events: [['e', null]] } },
			{ semesters: 1, ramos: 0, horarios: 1, events: 0, notasRamos: 0 }
		]
	])('%s', (_, items, expected) => {
		expect(legacySummary(storage(items))).toEqual(expected);
	});
});

describe('migrateLegacy', () => {
	it('writes semesters, preferences, courses and the timetable', async () => {
		const target = store();
		await migrateLegacy(storage(previous), target);
		const sem = target.data.SEM as [string, { name: string }][];
		expect(sem.map(([, s]) => s.name)).toEqual(['2025-2', '2026-1']);
		expect(target.data.ACT).toBe(sem[1][0]);
		expect(target.data.PRE).toEqual({ theme: 'nord', schedule: { showCalendarEvents: false, orientation: 'normal' }, calendar: { showHorarios: false }, layout: { sidebarCollapsed: false } });
		const id = sem[1][0];
		expect(target.data[`${id}_RMS`]).toEqual([['r1', { name: 'Cálculo', color: '#3b82f6' }]]);
		expect(target.data[`${id}_SCH`]).toEqual([
			['h1', { id: 'h1', ramoId: 'r1', category: 'book', title: 'Cálculo', startTime: '08:30', endTime: '10:00', daysOfWeek: [3], description: '' }],
			['h2', { id: 'h2', ramoId: 'gone', category: 'lab', title: 'lab', startTime: '11:00', endTime: '12:00', daysOfWeek: [1], description: 'Lab 3' }],
			['e1', { id: 'e1', ramoId: 'r1', title: 'Certamen', category: 'event', date: '2026-04-15', description: 'Sala 1\nCap. 1-3' }]
		]);
		expect(target.data[`${sem[0][0]}_SCH`]).toBeUndefined();
		expect(Object.keys(target.data).filter((k) => k.endsWith('_ESC') || k.endsWith('_TOD'))).toEqual([]);
	});

	it.each([
		[1, 1],
		[null, 0],
		[5, 0]
	])('active %s names semester %i', async (active, index) => {
		const target = store();
		await migrateLegacy(storage({ ZELBORA_SEMESTER_V1: { list: ['a', 'b'], active } }), target);
		expect(target.data.ACT).toBe((target.data.SEM as [string][])[index][0]);
	});

	it('a repeated name gives one semester; bad theme and malformed entries are handled', async () => {
		const target = store();
		await migrateLegacy(
			storage({
				ZELBORA_SEMESTER_V1: { list: ['a', 'a'] },
				ZELBORA_PREFERENCES_V1: { general: { theme: 'neon' } },
				ZELBORA_ROOT_STORE_V1_a: { horarios: [['h', { day: 'L' }], 'x'], events: [['h', { dueDate: '2026-05-01' }], ['e', 3]] }
			}),
			target
		);
		const sem = target.data.SEM as [string, { name: string }][];
		expect(sem).toHaveLength(1);
		expect((target.data.PRE as { theme: string }).theme).toBe('dark');
		const schedule = target.data[`${sem[0][0]}_SCH`] as [string, { category: string; date?: string }][];
		expect(schedule).toHaveLength(2);
		expect(schedule[0]).toEqual(['h', { id: 'h', category: 'other', title: '', daysOfWeek: [1], description: '' }]);
		expect(schedule[1][0]).not.toBe('h');
		expect(schedule[1][1]).toMatchObject({ category: 'event', date: '2026-05-01' });
	});

	it.each<[string, unknown, string]>([
		['a palette colour', '#3b82f6', '#3b82f6'],
		['a short colour', '#abc', '#abc'],
		['a colour with extra declarations', '#ef4444;position:fixed;inset:0;z-index:99999', '#64748b'],
		['a colour name', 'red', '#64748b'],
		['no colour', undefined, '#64748b']
	])('a course with %s', async (_, color, stored) => {
		const target = store();
		await migrateLegacy(storage({ ZELBORA_SEMESTER_V1: { list: ['a'] }, ZELBORA_ROOT_STORE_V1_a: { ramos: [['r', { nombre: 'A', color }]] } }), target);
		const [[id]] = target.data.SEM as [string][];
		expect(target.data[`${id}_RMS`]).toEqual([['r', { name: 'A', color: stored }]]);
	});

	it('keeps a registry and preferences already in the store', async () => {
		const target = store({ SEM: [['old', { name: 'Actual' }]], ACT: 'old', PRE: { theme: 'sakura' } });
		await migrateLegacy(storage({ ZELBORA_SEMESTER_V1: { list: ['a'] } }), target);
		const sem = target.data.SEM as [string, { name: string }][];
		expect(sem.map(([, s]) => s.name)).toEqual(['Actual', 'a']);
		expect(target.data.ACT).toBe(sem[1][0]);
		expect(target.data.PRE).toEqual({ theme: 'sakura' });
	});

	it('maps weekday letters', () => {
		expect(['L', 'M', 'X', 'J', 'V', 'S'].map((d) => LEGACY_DAY_NUMBERS[d])).toEqual([1, 2, 3, 4, 5, 6]);
	});
});

describe('removeLegacyKeys', () => {
	it('leaves only this version\'s keys and others', () => {
		const items = storage({ ...previous, OTHER: 'x' });
		removeLegacyKeys(items);
		expect([...items.items.keys()]).toEqual(['ZELBORA_V2_DEVICE_ID', 'OTHER']);
	});
});

describe('the data root with previous-version data', () => {
	async function rootWith(items: Record<string, unknown>) {
		const file = createStoreStandIn();
		setInvoke(file.invoke);
		const local = storage(items);
		const bus = new ChangeBus('device');
		const store = new PersistentStore();
		const root: DataRoot = new DataRoot(bus, store, { persistAll: () => router.persist.persistAll(), forgetSynced: (records) => router.forgetSynced(records) }, local);
		const router: SyncRouter = new SyncRouter(root, bus, store);
		void router.init();
		await root.init();
		return { root, file, local, bus };
	}

	it('loads and writes nothing until the decision, then migrates and drops the old keys', async () => {
		const { root, file, local, bus } = await rootWith(previous);
		expect(root.legacyData).toEqual({ semesters: 2, ramos: 2, horarios: 2, events: 1, notasRamos: 2 });
		expect(file.calls.filter((c) => c.cmd === 'plugin:store|set')).toEqual([]);
		await root.afterLegacyDecision('migrate');
		await bus.settled();
		expect(root.legacyData).toBeNull();
		expect(root.active).toBe('2026-1');
		expect(root.ramos.list().map(([, r]) => r.name)).toEqual(['Cálculo']);
		expect([...local.items.keys()]).toEqual(['ZELBORA_V2_DEVICE_ID']);
	});

	it('"Empezar de cero" keeps only the placeholder semester', async () => {
		const { root, file, local } = await rootWith(previous);
		await root.afterLegacyDecision('discard');
		expect(Object.keys(file.contents()).sort()).toEqual(['ACT', 'SEM']);
		expect(root.active).toBe('Mis Datos');
		expect([...local.items.keys()]).toEqual(['ZELBORA_V2_DEVICE_ID']);
	});
});
