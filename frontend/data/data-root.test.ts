import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { createDataLayer } from './test/test-fixture';

const ids = vi.hoisted(() => ({ n: 0 }));
vi.mock('./ids', () => ({ newId: () => `id-${++ids.n}` }));

let layer: ReturnType<typeof createDataLayer>;

async function start(initial: Record<string, unknown> = {}) {
	layer = createDataLayer(initial);
	await layer.root.init();
	await layer.settled();
	return layer;
}

const ramo = (name: string) => ({ name, color: '#3b82f6' });
const todo = (text: string) => ({ text, completed: false, createdAt: '2026-03-01T12:00:00.000Z' });
const entry = (id: string) => ({ id, category: 'exam', date: '2026-05-04', startTime: '10:00' });

beforeEach(() => {
	ids.n = 0;
});

afterEach(() => layer?.settled());

describe('first start', () => {
	it('creates "Mis Datos", writes exactly ACT and SEM, and emits nothing', async () => {
		const { root, file, events } = await start();
		expect(file.contents()).toEqual({ ACT: 'id-1', SEM: [['id-1', { name: 'Mis Datos' }]] });
		expect([root.activeId, root.active]).toEqual(['id-1', 'Mis Datos']);
		expect(events).toEqual([]);
	});
});

describe('a later start', () => {
	const SEM = [['sem-1', { name: '2026-1' }], ['sem-2', { name: '2026-2' }]];
	const writes = (file: { calls: { cmd: string; args?: Record<string, unknown> }[] }) =>
		file.calls.filter(({ cmd }) => /\|(set|set_many|delete|clear)$/.test(cmd));

	it.each([
		['the active semester and the registry as stored', { ACT: 'sem-2', SEM }, []],
		['an active id the registry does not know', { ACT: 'gone', SEM }, [['ACT', 'sem-1']]],
		['no active id', { SEM }, [['ACT', 'sem-1']]]
	])('with %s writes only what it changed', async (_, initial, written) => {
		const { file, root } = await start({ ...initial, 'sem-1_TOD': [['t-1', todo('Guía 1')]] });
		expect(writes(file).flatMap(({ args }) => args?.entries ?? [[args?.key, args?.value]])).toEqual(written);
		expect(file.contents()).toEqual({ ACT: root.activeId, SEM, 'sem-1_TOD': [['t-1', todo('Guía 1')]] });
	});
});

describe('golden store contents', () => {
	it('after naming, filling, adding, selecting and removing semesters', async () => {
		const { root, file, settled } = await start();
		const first = await root.add('2026-1');
		root.rename(first, '2026 Otoño');
		const calc = root.ramos.add(ramo('Cálculo'));
		const fis = root.ramos.add({ name: 'Física', color: '#ef4444' });
		root.schedule.add({ category: 'exam', ramoId: calc, title: 'Certamen 1', date: '2026-04-10', startTime: '10:00', endTime: '11:30' });
		root.schedule.add({ id: 'ics-uid-1', category: 'taller', daysOfWeek: [1, 3], startTime: '08:30', endTime: '10:00', recurrenceEnd: '2026-07-01' });
		root.todos.add({ text: 'Guía 1', completed: false, ramoId: fis, createdAt: '2026-03-01T12:00:00.000Z' });
		const esc = root.escenarios.create(calc, 'Notas', 'NF = 0.5*C1 + 0.5*C2');
		root.escenarios.setLastResult(esc, { feasible: true, plan: { C1: 4, C2: 4.5 }, probability: 0.7, constraint_violations: [], libertad: [] });
		const second = await root.add('2026-2');
		root.ramos.add(ramo('Álgebra'));
		await root.select(first);
		await root.remove(second);
		await settled();

		expect([first, calc, fis, esc, second]).toEqual(['id-1', 'id-2', 'id-3', 'id-6', 'id-7']);
		expect(file.contents()).toEqual({
			ACT: 'id-1',
			SEM: [['id-1', { name: '2026 Otoño' }]],
			'id-1_RMS': [
				['id-2', { name: 'Cálculo', color: '#3b82f6' }],
				['id-3', { name: 'Física', color: '#ef4444' }]
			],
			'id-1_SCH': [
				['id-4', { id: 'id-4', category: 'exam', ramoId: 'id-2', title: 'Certamen 1', date: '2026-04-10', startTime: '10:00', endTime: '11:30' }],
				['ics-uid-1', { id: 'ics-uid-1', category: 'taller', daysOfWeek: [1, 3], startTime: '08:30', endTime: '10:00', recurrenceEnd: '2026-07-01' }]
			],
			'id-1_TOD': [['id-5', { text: 'Guía 1', completed: false, ramoId: 'id-3', createdAt: '2026-03-01T12:00:00.000Z' }]],
			'id-1_ESC': [
				[
					'id-6',
					{
						ramoId: 'id-2',
						name: 'Notas',
						scriptRaw: 'NF = 0.5*C1 + 0.5*C2',
						variableEntries: {},
						renderTypes: ['constraint'],
						lastResult: { feasible: true, plan: [['C1', 4], ['C2', 4.5]], probability: 0.7, constraint_violations: [], libertad: [] },
						lastStrategy: 'punto_medio',
						lastHash: ''
					}
				]
			]
		});
	});
});

describe('semester registry', () => {
	it('renames only the untouched placeholder; a second semester right after is added', async () => {
		const { root, events, settled } = await start();
		expect(await root.add('2026-1')).toBe('id-1');
		const second = await root.add('2026-2');
		await settled();
		expect(second).not.toBe('id-1');
		expect([...root.semestres]).toEqual([
			['id-1', { name: '2026-1' }],
			[second, { name: '2026-2' }]
		]);
		expect(root.activeId).toBe(second);
		expect(events.map((e) => `${e.feature} ${e.action} ${e.entityId}`)).toEqual([
			'semesters updated id-1',
			`semesters created ${second}`
		]);
	});

	it('adds a new semester while the active one holds a course', async () => {
		const { root, events, settled } = await start();
		root.ramos.add(ramo('Cálculo'));
		const id = await root.add('2026-2');
		await settled();
		expect(root.semestres.size).toBe(2);
		expect([root.activeId, root.hasData]).toEqual([id, false]);
		expect(events.at(-1)).toMatchObject({ feature: 'semesters', action: 'created', entityId: id, semesterId: id });
	});

	it('removes the active semester with its records, then none is active', async () => {
		const { root, file, events, settled } = await start();
		const a = await root.add('A');
		const b = await root.add('B');
		const r1 = root.ramos.add(ramo('R1'));
		const r2 = root.ramos.add(ramo('R2'));
		const t1 = root.todos.add({ text: 'T', completed: false });
		await settled();
		events.length = 0;
		await root.remove(b);
		await settled();
		expect(events).toEqual([
			{ feature: 'ramos', action: 'deleted', entityId: r1, semesterId: b },
			{ feature: 'ramos', action: 'deleted', entityId: r2, semesterId: b },
			{ feature: 'todos', action: 'deleted', entityId: t1, semesterId: b },
			{ feature: 'semesters', action: 'deleted', entityId: b, semesterId: '' }
		]);
		expect([root.activeId, root.active, root.hasData]).toEqual(['', '', false]);
		expect(file.contents()).toEqual({ ACT: '', SEM: [[a, { name: 'A' }]] });

		const c = await root.add('C');
		expect(root.activeId).toBe(c);
		expect(root.semestres.get(a)).toEqual({ name: 'A' });
	});

	it('refuses to remove the last semester', async () => {
		const { root, file, events, settled } = await start();
		await root.remove('id-1');
		await settled();
		expect(root.semestres.size).toBe(1);
		expect(events).toEqual([]);
		expect(file.contents()).toEqual({ ACT: 'id-1', SEM: [['id-1', { name: 'Mis Datos' }]] });
	});

	it('select of the active semester reloads it and emits "updated"', async () => {
		const { root, events, settled } = await start();
		await root.select('id-1');
		await root.select('unknown');
		await settled();
		expect(events).toEqual([{ feature: 'semesters', action: 'updated', entityId: 'id-1', semesterId: 'id-1' }]);
	});

	it('restarts with the first semester when none or an unknown one is active', async () => {
		for (const act of ['', 'gone-id']) {
			const { root, file } = await start({ ACT: act, SEM: [['s1', { name: 'A' }], ['s2', { name: 'B' }]], s1_RMS: [['r', ramo('R')]] });
			expect(root.activeId).toBe('s1');
			expect(root.ramos.list()).toEqual([['r', ramo('R')]]);
			expect(file.contents().ACT).toBe('s1');
		}
	});

	// [case, stored file, registry after the load, active id, values left out or mended, active courses shown]
	it.each<[string, Record<string, unknown>, [string, string][], string, number, string[]]>([
		['no semester list', { ACT: 's1', s1_RMS: [['r1', ramo('Cálculo')]], s1_TOD: [['t1', todo('Guía')]] }, [['s1', 'Semestre recuperado']], 's1', 1, ['r1']],
		[
			'a null semester list, two semesters of data',
			{ ACT: '', SEM: null, s1_TOD: [['t1', todo('Guía')]], s2_RMS: [['r2', ramo('Física')]], s2_SCH: [['e2', entry('e2')]] },
			[['s1', 'Semestre recuperado'], ['s2', 'Semestre recuperado 2']],
			's1',
			2,
			[]
		],
		[
			'lists of a semester the registry does not hold',
			{ ACT: 's1', SEM: [['s1', { name: 'A' }]], s1_RMS: [['r1', ramo('Cálculo')]], s9_RMS: [['r9', ramo('Física')]] },
			[['s1', 'A'], ['s9', 'Semestre recuperado']],
			's1',
			1,
			['r1']
		],
		[
			'a recovered name that a semester already has',
			{ ACT: 's1', SEM: [['s1', { name: 'Semestre recuperado' }]], s9_TOD: [['t9', todo('Guía')]] },
			[['s1', 'Semestre recuperado'], ['s9', 'Semestre recuperado 2']],
			's1',
			1,
			[]
		],
		[
			'a numeric active id',
			{ ACT: 7, SEM: [['s1', { name: 'A' }], ['s2', { name: 'B' }]], s1_RMS: [['r1', ramo('Cálculo')]], s2_RMS: [['r2', ramo('Física')]] },
			[['s1', 'A'], ['s2', 'B']],
			's1',
			1,
			['r1']
		],
		['a semester list that is a number', { ACT: 's1', SEM: 5, s1_RMS: [['r1', ramo('Cálculo')]] }, [['s1', 'Semestre recuperado']], 's1', 2, ['r1']],
		[
			'a course list as an object beside good lists',
			{ ACT: 's1', SEM: [['s1', { name: 'A' }]], s1_RMS: { r1: ramo('Cálculo') }, s1_TOD: [['t1', todo('Guía')]] },
			[['s1', 'A']],
			's1',
			1,
			[]
		],
		[
			'a semester without a name keeps its data',
			{ ACT: 's2', SEM: [['s1', {}], ['s2', { name: 'B' }], ['s3', { name: 4 }]], s1_RMS: [['r1', ramo('Cálculo')]], s2_RMS: [['r2', ramo('Física')]] },
			[['s1', 'Semestre recuperado'], ['s2', 'B'], ['s3', 'Semestre recuperado 2']],
			's2',
			2,
			['r2']
		],
		[
			'semester entries without an id',
			{ ACT: 's1', SEM: [['s1', { name: 'A' }], 's2', [3, { name: 'C' }]], s1_RMS: [['r1', ramo('Cálculo')]] },
			[['s1', 'A']],
			's1',
			2,
			['r1']
		],
		['preferences as a list', { ACT: 's1', SEM: [['s1', { name: 'A' }]], PRE: ['forest'], s1_RMS: [['r1', ramo('Cálculo')]] }, [['s1', 'A']], 's1', 1, ['r1']],
		[
			'an entry whose weekdays are all outside Monday to Sunday',
			{ ACT: 's1', SEM: [['s1', { name: 'A' }]], s1_SCH: [['e1', { id: 'e1', category: 'class', daysOfWeek: [0, 8] }], ['e2', entry('e2')]] },
			[['s1', 'A']],
			's1',
			1,
			[]
		]
	])('reads what it can of a file with values it cannot read, keeps a copy and tells: %s', async (_, stored, registry, active, faults, courses) => {
		const warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
		onTestFinished(() => warnings.mockRestore());
		const { root, file, events } = await start(stored);
		expect(warnings).toHaveBeenCalledWith('[DataRoot] values left out or mended:', faults, '; store file copied as', root.keptAsideAs);
		expect(root.keptAsideAs).toMatch(/^zelbora\.json\.corrupt-\d{8}T\d{6}Z$/);
		expect(file.contents(root.keptAsideAs!)).toEqual(stored);
		expect(root.keptAsideRecords).toBe(faults);
		// The names the stored registry did not give are ours.
		const storedNames = new Set(Array.isArray(stored.SEM) ? stored.SEM.map((pair) => pair?.[1]?.name) : []);
		expect(root.recoveredSemesters).toEqual(registry.map(([, name]) => name).filter((name) => !storedNames.has(name)));
		expect([...root.semestres].map(([id, { name }]) => [id, name])).toEqual(registry);
		expect(file.contents()).toMatchObject({ ACT: active, SEM: registry.map(([id, name]) => [id, { name }]) });
		expect(root.activeId).toBe(active);
		expect(root.ramos.list().map(([id]) => id)).toEqual(courses);
		// Every well-formed record is still in the file, under its own semester.
		for (const [key, list] of Object.entries(stored)) {
			if (!/_(RMS|SCH|ESC|TOD)$/.test(key) || !Array.isArray(list)) continue;
			const good = (list as unknown[][]).filter(([id]) => id !== 'e1');
			expect(file.contents()[key]).toEqual(good);
		}
		expect(events).toEqual([]);

		// The next start finds nothing to mend and keeps no second copy.
		const again = await start(file.contents());
		expect(again.root.keptAsideAs).toBeNull();
		expect(again.file.files()).toEqual(['zelbora.json']);
		expect([...again.root.semestres].map(([id, { name }]) => [id, name])).toEqual(registry);
		root.dismissKeptAside();
		expect([root.keptAsideAs, root.keptAsideRecords, root.recoveredSemesters]).toEqual([null, 0, []]);
	});

	it('a semester of recovered data shows its records once selected', async () => {
		const { root } = await start({ ACT: 's1', SEM: [['s1', { name: 'A' }]], s9_RMS: [['r9', ramo('Física')]], s9_TOD: [['t9', todo('Guía')]] });
		await root.select('s9');
		expect(root.active).toBe('Semestre recuperado');
		expect(root.ramos.list()).toEqual([['r9', ramo('Física')]]);
		expect(root.todos.list().map(([id]) => id)).toEqual(['t9']);
	});

	it('forgets the sync bookkeeping of the records of a list it could not read, and only theirs', async () => {
		const { file } = await start({
			ACT: 's1',
			SEM: [['s1', { name: 'A' }]],
			s1_RMS: { r1: ramo('Cálculo') },
			s1_TOD: [['t1', todo('Guía')]],
			ZELBORA_V2_LKS_SEQ_s1_ramos_r1: 3,
			ZELBORA_V2_LKS_PAYLOAD_s1_ramos_r1: ramo('Cálculo'),
			ZELBORA_V2_LKS_SEQ_s1_todos_t1: 4
		});
		const keys = Object.keys(file.contents());
		expect(keys).not.toContain('s1_RMS');
		expect(keys.filter((key) => key.startsWith('ZELBORA_V2_'))).toEqual(['ZELBORA_V2_LKS_SEQ_s1_todos_t1']);
	});

	it('leaves out records it cannot show, once, after keeping a copy of the file', async () => {
		const stored = {
			ACT: 's1',
			SEM: [['s1', { name: 'A' }], ['s2', { name: 'B' }]],
			s1_RMS: [['r1', {}], ['r2', ramo('Cálculo')]],
			s1_ESC: [['n1', { name: 'Base', scriptRaw: 42, variableEntries: {}, renderTypes: [], lastResult: null }]],
			s2_TOD: [['t1', { completed: false }], ['t2', { text: 'Guía', completed: false, createdAt: '' }]]
		};
		const warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
		onTestFinished(() => warnings.mockRestore());
		const { root, file, events } = await start(stored);
		expect(warnings).toHaveBeenCalledWith('[DataRoot] values left out or mended:', 3, '; store file copied as', root.keptAsideAs);
		expect(root.keptAsideAs).toMatch(/^zelbora\.json\.corrupt-\d{8}T\d{6}Z$/);
		expect(root.keptAsideRecords).toBe(3);
		expect(file.contents(root.keptAsideAs!)).toEqual(stored);
		expect(root.ramos.list()).toEqual([['r2', ramo('Cálculo')]]);
		expect(root.escenarios.all()).toEqual([]);
		expect(file.contents()).toMatchObject({ s1_RMS: [['r2', ramo('Cálculo')]], s1_ESC: [], s2_TOD: [stored.s2_TOD[1]] });
		expect(events).toEqual([]);

		// The next start finds nothing to mend and keeps no second copy.
		const again = await start(file.contents());
		expect(again.root.keptAsideAs).toBeNull();
		expect(again.file.files()).toEqual(['zelbora.json']);
	});

	it('leaves a readable file where it is', async () => {
		const { root, file } = await start({ ACT: 's1', SEM: [['s1', { name: 'A' }]] });
		expect(root.keptAsideAs).toBeNull();
		expect(file.files()).toEqual(['zelbora.json']);
	});

	it('loads stored preferences and keeps the rest as stored', async () => {
		const { root } = await start({ ACT: 's1', SEM: [['s1', { name: 'A' }]], PRE: { theme: 'forest' } });
		expect(root.preferences.theme).toBe('forest');
	});

	it('ensureActive adds "Mis Datos" in memory only when the registry is empty', async () => {
		const { root, file, settled } = await start();
		await root.removeSilent('id-1');
		expect(root.activeId).toBe('');
		await root.ensureActive();
		await settled();
		expect([...root.semestres]).toEqual([['id-2', { name: 'Mis Datos' }]]);
		expect(root.activeId).toBe('id-2');
		expect(file.contents()).toEqual({ ACT: 'id-1', SEM: [['id-1', { name: 'Mis Datos' }]] });
	});

	it('managerFor names the collections and refuses the semesters', async () => {
		const { root } = await start();
		expect(root.managerFor('todos')).toBe(root.todos);
		expect(root.managerFor('preferences')).toBe(root.preferences);
		expect(root.managerFor('other')).toBeUndefined();
		expect(() => root.managerFor('semesters')).toThrow('semesters has no manager');
	});
});

describe('applyMock', () => {
	it('replaces the semesters and their data and stores everything without events', async () => {
		const { root, file, events, settled } = await start();
		await root.applyMock({
			semestres: [
				{ id: 'm1', name: 'Uno' },
				{ id: 'm2', name: 'Dos' }
			],
			active: 'm2',
			data: {
				m1: { id: 'm1', name: 'Uno', ramos: [['x', ramo('Otro')]], schedule: [], escenarios: [] },
				m2: { id: 'm2', name: 'Dos', ramos: [['r', ramo('R')]], schedule: [], escenarios: [] }
			}
		});
		await settled();
		await vi.waitFor(() =>
			expect(file.contents()).toEqual({
				PRE: { theme: 'dark', schedule: { showCalendarEvents: false, orientation: 'normal' }, calendar: { showHorarios: false, showLista: false }, layout: { sidebarCollapsed: false } },
				ACT: 'm2',
				SEM: [['m1', { name: 'Uno' }], ['m2', { name: 'Dos' }]],
				m1_RMS: [['x', ramo('Otro')]],
				m1_SCH: [],
				m1_ESC: [],
				m1_TOD: [],
				m2_RMS: [['r', ramo('R')]],
				m2_SCH: [],
				m2_ESC: [],
				m2_TOD: []
			})
		);
		expect(events).toEqual([]);
	});
});

describe('records never land under another semester', () => {
	it('a change just before switching is written to its own semester', async () => {
		const { root, file, settled } = await start();
		const a = await root.add('A');
		root.ramos.add(ramo('R0'));
		const b = await root.add('B');
		const courseInA = (await root.select(a), root.ramos.add(ramo('R1')));
		const switching = root.select(b);
		const todoDuringSwitch = root.todos.add({ text: 'pending in A', completed: false });
		await switching;
		await settled();
		const contents = file.contents();
		expect((contents[`${a}_RMS`] as [string][]).map(([id]) => id)).toContain(courseInA);
		expect((contents[`${a}_TOD`] as [string][]).map(([id]) => id)).toEqual([todoDuringSwitch]);
		expect(contents[`${b}_RMS`] ?? []).toEqual([]);
		expect(contents[`${b}_TOD`] ?? []).toEqual([]);
	});

	it('removing the active semester right after a change leaves none of its records', async () => {
		const { root, file, events, settled } = await start();
		await root.add('A');
		const b = await root.add('B');
		const created = root.ramos.add(ramo('just made'));
		const todo = root.todos.add({ text: 'also new', completed: false });
		await root.remove(b);
		await settled();
		const text = JSON.stringify(file.contents());
		expect(text).not.toContain(created);
		expect(text).not.toContain(todo);
		expect(events.filter((e) => e.action === 'deleted').map((e) => e.entityId)).toEqual([created, todo, b]);
	});

	it('writes no data key while no semester is active', async () => {
		const { root, file, settled } = await start();
		await root.add('A');
		const b = await root.add('B');
		await root.remove(b);
		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		onTestFinished(() => errors.mockRestore());
		root.ramos.add(ramo('orphan'));
		await settled();
		expect(errors).toHaveBeenCalledWith('[ChangeBus] Handler falló para evento:', expect.objectContaining({ semesterId: '' }), expect.any(Error));
		expect(Object.keys(file.contents()).sort()).toEqual(['ACT', 'SEM']);
	});

	it.each<[string, (root: ReturnType<typeof createDataLayer>['root']) => string]>([
		['a course', (root) => root.ramos.add(ramo('R'))],
		['an entry', (root) => root.schedule.add({ category: 'exam', date: '2026-05-04' })],
		['a scenario', (root) => root.escenarios.create(undefined, 'Base')],
		['a to-do', (root) => root.todos.add({ text: 'Guía', completed: false })]
	])('%s added while no semester is active is reported, neither stored nor sent', async (_, addOne) => {
		const { root, router, file, settled } = await start();
		await root.add('A');
		const b = await root.add('B');
		await root.remove(b);
		await settled();
		expect(root.canAddRecords).toBe(false);
		const pushed: string[] = [];
		router.setPushStep(async (event) => void pushed.push(event.entityId));
		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		const id = addOne(root);
		await settled();
		expect(errors).toHaveBeenCalledWith(
			'[ChangeBus] Handler falló para evento:',
			expect.objectContaining({ entityId: id, semesterId: '' }),
			expect.objectContaining({ message: expect.stringMatching(/^no semester is active/) })
		);
		errors.mockRestore();
		expect(pushed).toEqual([]);
		expect(Object.keys(file.contents()).sort()).toEqual(['ACT', 'SEM']);
		await root.select([...root.semestres.keys()][0]);
		expect(root.canAddRecords).toBe(true);
	});
});
