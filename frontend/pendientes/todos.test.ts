import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Todo } from '$data';
import { createDataLayer } from '../data/test/test-fixture';
import { canSave, draftFor, initialFilters, isListed, saveTodo, toggleChip, type TodoFilters } from './todos';

const open: Todo = { text: 'Abierto', completed: false, createdAt: '2026-03-01T12:00:00.000Z' };
const done: Todo = { ...open, text: 'Hecho', completed: true };
const ofA: Todo = { ...open, text: 'De A', ramoId: 'a' };
const ofB: Todo = { ...open, text: 'De B', ramoId: 'b' };
const ofC: Todo = { ...open, text: 'De C', ramoId: 'c' };
const all = [open, done, ofA, ofB, ofC];

describe('filters', () => {
	const filters = (changes: Partial<TodoFilters>): TodoFilters => ({ ...initialFilters(), ...changes });
	it.each([
		['the defaults', initialFilters(), [open, ofA, ofB, ofC]],
		['done only', filters({ showOpen: false, showDone: true }), [done]],
		['both statuses', filters({ showDone: true }), all],
		['both off', filters({ showOpen: false }), []],
		['one chip', filters({ ramoIds: new Set(['a']) }), [ofA]],
		['two chips', filters({ ramoIds: new Set(['a', 'b']) }), [ofA, ofB]],
		['a chip of no to-do', filters({ ramoIds: new Set(['x']) }), []]
	])('%s list the expected to-dos', (_, f, expected) => {
		expect(all.filter((t) => isListed(t, f))).toEqual(expected);
	});

	it.each([
		[[], 'a', ['a']],
		[['a'], 'a', []],
		[['a'], 'b', ['a', 'b']],
		[['a', 'b'], 'a', ['b']]
	])('toggling %j with %s gives %j', (before, id, after) => {
		const chips = new Set(before);
		expect([...toggleChip(chips, id)]).toEqual(after);
		expect([...chips]).toEqual(before);
	});
});

describe('saving', () => {
	let layer: ReturnType<typeof createDataLayer>;
	beforeEach(async () => {
		layer = createDataLayer();
		await layer.root.init();
	});
	afterEach(() => layer.settled());
	const stored = () => layer.root.todos.list().map(([, t]) => t);
	const draft = (text: string, body = '', ramoId: string | null = null) => ({ text, body, ramoId });

	it.each([
		['a padded title', draft('  Guía 3  '), { text: 'Guía 3', completed: false }],
		['blank details', draft('Guía 3', '   '), { text: 'Guía 3', completed: false }],
		['padded details', draft('Guía 3', '  leer  '), { text: 'Guía 3', body: 'leer', completed: false }],
		['a line break', draft(' Guía 3\ny 4 '), { text: 'Guía 3\ny 4', completed: false }],
		['a course', draft('Guía 3', '', 'a'), { text: 'Guía 3', completed: false, ramoId: 'a' }]
	])('%s', (_, d, expected) => {
		expect(saveTodo(layer.root.todos, null, d)).toBe(true);
		const [todo] = stored();
		expect(todo).toEqual({ ...expected, createdAt: expect.any(String) });
		expect(Object.keys(todo).sort()).toEqual(Object.keys({ ...expected, createdAt: '' }).sort());
	});

	it.each(['', '   ', '\n'])('the title %j stores nothing and keeps the editor open', (text) => {
		expect(canSave(draft(text))).toBe(false);
		expect(saveTodo(layer.root.todos, null, draft(text))).toBe(false);
		expect(stored()).toEqual([]);
	});

	it('an edit keeps completed and createdAt and drops emptied fields', () => {
		const id = layer.root.todos.add({ text: 'Guía', body: 'leer', completed: true, ramoId: 'a', createdAt: 'stamp' });
		expect(draftFor(layer.root.todos.get(id))).toEqual({ text: 'Guía', body: 'leer', ramoId: 'a' });
		expect(saveTodo(layer.root.todos, id, draft(' Guía 2 ', ' '))).toBe(true);
		expect(layer.root.todos.get(id)).toEqual({ text: 'Guía 2', completed: true, createdAt: 'stamp' });
	});

	it('an edit of a to-do removed meanwhile stores nothing and closes', () => {
		const id = layer.root.todos.add({ text: 'Guía', completed: false });
		layer.root.todos.remove(id);
		expect(saveTodo(layer.root.todos, id, draft('Guía 2'))).toBe(true);
		expect(stored()).toEqual([]);
	});

	it('a missing to-do opens with empty buffers', () => {
		expect(draftFor(undefined)).toEqual({ text: '', body: '', ramoId: null });
	});
});
