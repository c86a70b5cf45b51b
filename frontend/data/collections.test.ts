import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { escenarioFromStored, escenarioToStored } from './collections.svelte';
import type { EscenarioResult, ScheduleEvent } from './records';
import { createDataLayer } from './test/test-fixture';

let layer: ReturnType<typeof createDataLayer>;

beforeEach(async () => {
	layer = createDataLayer();
	await layer.root.init();
});

afterEach(() => layer.settled());

describe('course removal', () => {
	async function courseWithRecords() {
		const { root } = layer;
		const ramo = root.ramos.add({ name: 'Cálculo', color: '#3b82f6' });
		const other = root.ramos.add({ name: 'Física', color: '#ef4444' });
		const e1 = root.schedule.add({ category: 'exam', ramoId: ramo, date: '2026-03-09' });
		root.schedule.add({ category: 'lab', ramoId: other, date: '2026-03-10' });
		const e2 = root.schedule.add({ category: 'lab', ramoId: ramo, daysOfWeek: [1], startTime: '08:30' });
		const esc = root.escenarios.create(ramo, 'Notas');
		const todo = root.todos.add({ text: 'Guía', completed: false, ramoId: ramo });
		await layer.settled();
		layer.events.length = 0;
		return { ramo, e1, e2, esc, todo };
	}

	it('emits the course deletion, then its events, scenarios and to-dos', async () => {
		const { ramo, e1, e2, esc, todo } = await courseWithRecords();
		layer.root.ramos.remove(ramo);
		await layer.settled();
		expect(layer.events.map((e) => [e.feature, e.action, e.entityId])).toEqual([
			['ramos', 'deleted', ramo],
			['schedule', 'deleted', e1],
			['schedule', 'deleted', e2],
			['escenarios', 'deleted', esc],
			['todos', 'deleted', todo]
		]);
		expect(layer.root.schedule.getByRamo(ramo)).toEqual([]);
	});

	it('removeSilent emits only the cascade', async () => {
		const { ramo } = await courseWithRecords();
		layer.root.ramos.removeSilent(ramo);
		await layer.settled();
		expect(layer.events.map((e) => e.feature)).toEqual(['schedule', 'schedule', 'escenarios', 'todos']);
	});
});

describe('entity collections', () => {
	it('adding an event with an existing id replaces it in place', async () => {
		const { schedule } = layer.root;
		const a = schedule.add({ id: 'uid-a', category: 'exam', date: '2026-03-09' });
		schedule.add({ id: 'uid-b', category: 'exam', date: '2026-03-10' });
		schedule.add({ id: 'uid-a', category: 'viaje', date: '2026-03-11' });
		await layer.settled();
		expect(a).toBe('uid-a');
		expect(schedule.list().map(([id, e]) => [id, e.category])).toEqual([
			['uid-a', 'viaje'],
			['uid-b', 'exam']
		]);
		expect(layer.events.map((e) => e.action)).toEqual(['created', 'created', 'created']);
	});

	it('an update of a record that is gone does not bring it back', async () => {
		const { root } = layer;
		const ramo = root.ramos.add({ name: 'Cálculo', color: '#3b82f6' });
		const todo = root.todos.add({ text: 'Guía', completed: false });
		root.ramos.remove(ramo);
		root.todos.remove(todo);
		await layer.settled();
		layer.events.length = 0;
		root.ramos.update(ramo, { name: 'Cálculo II', color: '#3b82f6' });
		root.todos.update(todo, { text: 'Guía', completed: true, createdAt: '2026-01-01T00:00:00.000Z' });
		root.schedule.update('gone', { id: 'gone', category: 'exam' });
		await layer.settled();
		expect([root.ramos.get(ramo), root.todos.get(todo), root.schedule.get('gone')]).toEqual([
			undefined,
			undefined,
			undefined
		]);
		expect(layer.events).toEqual([]);
	});

	it('stamps createdAt with the real time only when missing', () => {
		const { todos } = layer.root;
		const kept = todos.add({ text: 'a', completed: false, createdAt: '2020-01-01T00:00:00.000Z' });
		const before = Date.now();
		const stamped = todos.add({ text: 'b', completed: false });
		expect(todos.get(kept)!.createdAt).toBe('2020-01-01T00:00:00.000Z');
		expect(Date.parse(todos.get(stamped)!.createdAt)).toBeGreaterThanOrEqual(before);
	});

	it('getByCompleted matches the value exactly', () => {
		const { todos } = layer.root;
		todos.fromSerial([
			['a', { text: 'a', completed: false, createdAt: '' }],
			['b', { text: 'b', completed: true, createdAt: '' }],
			['c', { text: 'c', createdAt: '' } as never]
		]);
		expect(todos.getByCompleted(false).map((t) => t.text)).toEqual(['a']);
		expect(todos.getByCompleted(true).map((t) => t.text)).toEqual(['b']);
	});
});

describe('isActiveOnDate', () => {
	const weekly: ScheduleEvent = { id: 'w', category: 'lab', daysOfWeek: [1], recurrenceEnd: '2026-03-09' };
	it.each([
		['weekly on its last Monday', weekly, '2026-03-09', true],
		['weekly after its end', weekly, '2026-03-16', false],
		['weekly on another weekday', weekly, '2026-03-10', false],
		['weekly before its start', { ...weekly, recurrenceStart: '2026-03-03' }, '2026-03-02', false],
		['the same start with a later end', { ...weekly, recurrenceEnd: '2026-03-16' }, '2026-03-16', true],
		['a range that ends before it starts', { ...weekly, recurrenceStart: '2026-03-10', recurrenceEnd: '2026-03-09' }, '2026-03-09', false],
		['another range whose two texts join into the same text', { ...weekly, recurrenceStart: '2026-03-1', recurrenceEnd: '02026-03-09' }, '2026-03-09', true],
		['a day that reads as no date', { id: 's', category: 'x', daysOfWeek: [7] }, 'mañana', false],
		['Sunday as 7', { id: 's', category: 'x', daysOfWeek: [7] }, '2026-03-15', true],
		['empty weekdays and no date', { id: 'e', category: 'x', daysOfWeek: [] }, '2026-03-09', false],
		['one-off on its date', { id: 'o', category: 'x', date: '2026-03-09' }, '2026-03-09', true],
		['one-off on another date', { id: 'o', category: 'x', date: '2026-03-09' }, '2026-03-10', false]
	] as const)('%s', (_name, event, date, active) => {
		expect(layer.root.schedule.isActiveOnDate(event as ScheduleEvent, date)).toBe(active);
	});
});

describe('scenarios', () => {
	const result: EscenarioResult = {
		feasible: true,
		plan: { A: 55, B: 60 },
		probability: 0.9,
		constraint_violations: [],
		libertad: []
	};

	it('creates with defaults and ignores setters on absent ids', async () => {
		const { escenarios } = layer.root;
		const id = escenarios.create(undefined, 'Libre');
		expect(escenarios.get(id)).toEqual({
			id,
			ramoId: undefined,
			name: 'Libre',
			scriptRaw: '',
			variableEntries: {},
			renderTypes: ['constraint'],
			lastResult: null,
			lastStrategy: 'punto_medio',
			lastHash: ''
		});
		await layer.settled();
		layer.events.length = 0;
		escenarios.update('nope', { name: 'x' });
		escenarios.setScript('nope', 'x');
		escenarios.setLastResult('nope', result);
		await layer.settled();
		expect(layer.events).toEqual([]);
	});

	it.each([
		['blanks', '   ', null, ''],
		['a script', 'NF = A', result, 'h1']
	])('setScript with %s', (_name, text, expectedResult, expectedHash) => {
		const { escenarios } = layer.root;
		const id = escenarios.create('r', 'S', 'NF = A');
		escenarios.setLastResult(id, result);
		escenarios.setLastHash(id, 'h1');
		escenarios.setScript(id, text);
		expect(escenarios.get(id)).toMatchObject({ scriptRaw: text, lastResult: expectedResult, lastHash: expectedHash });
	});

	it('setResults keeps each result with its hash as one change of its record, and skips records that are gone', async () => {
		const { escenarios } = layer.root;
		const a = escenarios.create('r', 'A', 'NF = A');
		const b = escenarios.create('r', 'B', 'NF = B');
		await layer.settled();
		layer.events.length = 0;
		escenarios.setResults([
			{ id: a, lastResult: result, lastHash: 'ha' },
			{ id: 'nope', lastResult: result, lastHash: 'hn' },
			{ id: b, lastResult: result, lastHash: 'hb' }
		]);
		await layer.settled();
		expect(escenarios.get(a)).toMatchObject({ lastResult: result, lastHash: 'ha' });
		expect(escenarios.get(b)).toMatchObject({ lastResult: result, lastHash: 'hb' });
		expect(escenarios.get('nope')).toBeUndefined();
		expect(layer.events.map((e) => [e.action, e.entityId])).toEqual([
			['updated', a],
			['updated', b]
		]);
	});

	it('setScript keeps the entered keys, turning undefined into null', () => {
		const { escenarios } = layer.root;
		const id = escenarios.create('r', 'S');
		escenarios.update(id, { variableEntries: { A: 5, B: undefined as never } });
		escenarios.setScript(id, 'NF = A + B');
		expect(escenarios.get(id)!.variableEntries).toEqual({ A: 5, B: null });
	});

	it('update merges and setVariableEntry sets one key', () => {
		const { escenarios } = layer.root;
		const id = escenarios.create('r', 'S', 'x');
		escenarios.update(id, { name: 'T', lastStrategy: 'maximo_seguridad' });
		escenarios.setVariableEntry(id, 'A', 4);
		escenarios.setVariableEntry(id, 'B', null);
		expect(escenarios.get(id)).toMatchObject({ name: 'T', scriptRaw: 'x', lastStrategy: 'maximo_seguridad', variableEntries: { A: 4, B: null } });
	});

	it('stores a plain-object plan as ordered pairs and reads it back as a map', () => {
		const stored = escenarioToStored({
			id: 's1',
			name: 'S',
			scriptRaw: '',
			variableEntries: {},
			renderTypes: ['constraint'],
			lastResult: result,
			lastStrategy: 'punto_medio',
			lastHash: ''
		});
		expect(stored).not.toHaveProperty('id');
		expect(stored.lastResult!.plan).toEqual([
			['A', 55],
			['B', 60]
		]);
		const back = escenarioFromStored('s1', stored);
		expect(back.id).toBe('s1');
		expect(back.lastResult!.plan).toEqual(new Map([['A', 55], ['B', 60]]));
		expect(escenarioToStored(back).lastResult!.plan).toEqual(stored.lastResult!.plan);
	});

	it('reads a stored form without strategy and hash with their defaults', () => {
		const { escenarios } = layer.root;
		escenarios.fromSerial([['s1', { name: 'S', scriptRaw: '', variableEntries: {}, renderTypes: [], lastResult: null }]]);
		expect(escenarios.get('s1')).toMatchObject({ id: 's1', lastStrategy: 'punto_medio', lastHash: '' });
	});
});
