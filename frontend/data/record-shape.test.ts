import { describe, expect, it } from 'vitest';
import type { EntityFeature } from './change-bus';
import { checkList, safeColor, NEUTRAL_COLOR, RECORD_CHECKS } from './record-shape';

const result = { feasible: true, plan: [['x', 4]], probability: 0.5, constraint_violations: [], libertad: [{ label: 'a', raw: 'x >= 4', slack: null, penalty: 0 }] };
const scenario = { name: 'Base', scriptRaw: 'x >= 4', variableEntries: { x: 5, y: null }, renderTypes: ['constraint'], lastResult: result, lastStrategy: 'punto_medio', lastHash: 'h' };

// [case, feature, id, stored record, what the program reads: 'same' when untouched, null when left out]
type Row = [string, EntityFeature, string, unknown, unknown];

describe('a stored record as the program reads it', () => {
	it.each<Row>([
		['a course', 'ramos', 'r1', { name: 'Cálculo', color: '#3b82f6' }, 'same'],
		['a course with a short colour', 'ramos', 'r1', { name: 'Cálculo', color: '#FA0' }, 'same'],
		['a course {}', 'ramos', 'r1', {}, null],
		['a course with a numeric name', 'ramos', 'r1', { name: 5, color: '#3b82f6' }, null],
		['a course that is a text', 'ramos', 'r1', 'Cálculo', null],
		['a course without a colour', 'ramos', 'r1', { name: 'A' }, { name: 'A', color: NEUTRAL_COLOR }],
		[
			'a course colour with extra declarations',
			'ramos',
			'r1',
			{ name: 'A', color: '#ef4444;position:fixed;inset:0;z-index:99999' },
			{ name: 'A', color: NEUTRAL_COLOR }
		],
		['an entry', 'schedule', 'e1', { id: 'e1', category: 'exam', date: '2026-05-04', startTime: '10:00' }, 'same'],
		['an entry without a category', 'schedule', 'e1', { id: 'e1', title: 'A' }, null],
		['an entry under another key', 'schedule', 'e2', { id: 'e1', category: 'exam' }, { id: 'e2', category: 'exam' }],
		['an entry with a numeric title', 'schedule', 'e1', { id: 'e1', category: 'exam', title: 7 }, { id: 'e1', category: 'exam' }],
		['an entry with weekdays outside Monday to Sunday', 'schedule', 'e1', { id: 'e1', category: 'class', daysOfWeek: [1, 11, 0, 2.5, 7] }, { id: 'e1', category: 'class', daysOfWeek: [1, 7] }],
		['an entry with weekdays as text', 'schedule', 'e1', { id: 'e1', category: 'class', daysOfWeek: 'L' }, { id: 'e1', category: 'class' }],
		['an entry whose weekdays are all outside Monday to Sunday', 'schedule', 'e1', { id: 'e1', category: 'class', daysOfWeek: [0, 8, 1.5] }, null],
		['an entry with one weekday of 9 and a date', 'schedule', 'e1', { id: 'e1', category: 'class', daysOfWeek: [9], date: '2026-05-04' }, null],
		['an entry with an empty weekday list', 'schedule', 'e1', { id: 'e1', category: 'exam', daysOfWeek: [], date: '2026-05-04' }, 'same'],
		['a scenario', 'escenarios', 'n1', scenario, 'same'],
		['a scenario with numeric rules', 'escenarios', 'n1', { ...scenario, scriptRaw: 42 }, null],
		['a scenario without a name', 'escenarios', 'n1', { ...scenario, name: undefined }, null],
		[
			'a scenario with a result of another form',
			'escenarios',
			'n1',
			{ ...scenario, lastResult: { plan: { x: 4 } } },
			{ ...scenario, lastResult: null }
		],
		[
			'a scenario with grades, views and strategy of another form',
			'escenarios',
			'n1',
			{ name: 'B', scriptRaw: '', variableEntries: { x: '5' }, renderTypes: 'all', lastResult: null, lastStrategy: 'azar' },
			{ name: 'B', scriptRaw: '', variableEntries: {}, renderTypes: ['constraint'], lastResult: null }
		],
		['a to-do', 'todos', 't1', { text: 'Guía', completed: false, createdAt: '2026-06-01T12:00:00.000Z' }, 'same'],
		['a to-do without a text', 'todos', 't1', { completed: true }, null],
		['a to-do with a numeric course', 'todos', 't1', { text: 'Guía', completed: true, ramoId: 3 }, { text: 'Guía', completed: true }]
	])('%s', (_, feature, id, stored, expected) => {
		const read = RECORD_CHECKS[feature](id, stored);
		if (expected === 'same') expect(read).toBe(stored);
		else expect(read).toEqual(expected);
	});

	it('a list keeps its good records in order and counts the others', () => {
		const checked = checkList('ramos', [['r1', { name: 'A', color: '#111' }], ['r2', {}], 'r3', ['r4', { name: 'B', color: 'red' }], [5, { name: 'C' }]]);
		expect(checked).toEqual({
			pairs: [['r1', { name: 'A', color: '#111' }], ['r4', { name: 'B', color: NEUTRAL_COLOR }]],
			leftOut: 3,
			leftOutIds: ['r2'],
			mended: 1
		});
	});
});

describe('course colours', () => {
	it.each<[unknown, string]>([
		['#3b82f6', '#3b82f6'],
		['#ABC', '#ABC'],
		['#ef4444;position:fixed;inset:0', NEUTRAL_COLOR],
		['#ef4444 ', NEUTRAL_COLOR],
		['red', NEUTRAL_COLOR],
		['#12345', NEUTRAL_COLOR],
		['#3b82f6aa', NEUTRAL_COLOR],
		['var(--color-content)', NEUTRAL_COLOR],
		['url(http://127.0.0.1/x)', NEUTRAL_COLOR],
		['', NEUTRAL_COLOR],
		[undefined, NEUTRAL_COLOR],
		[255, NEUTRAL_COLOR]
	])('%s shows as %s', (stored, shown) => {
		expect(safeColor(stored)).toBe(shown);
	});
});
