import { describe, expect, it } from 'vitest';
import { payloadProblem } from './payload-shape';

describe('payloadProblem', () => {
	it.each([
		['semesters', { name: 'Otoño' }, null],
		['semesters', {}, 'name: text'],
		['ramos', { name: 'Cálculo', color: '#3b82f6' }, null],
		['ramos', { name: 'Cálculo' }, 'color: text'],
		['schedule', { id: 'e1', category: 'class', daysOfWeek: [1, 3], startTime: '08:00', ramoId: null }, null],
		['schedule', { category: 'class', daysOfWeek: ['lunes'] }, 'daysOfWeek: list of weekdays'],
		['escenarios', { name: 'Plan', scriptRaw: 'x >= 4', variableEntries: {}, renderTypes: [], lastResult: { plan: [['x', 4]] } }, null],
		['escenarios', { name: 'Plan', scriptRaw: '', lastResult: { plan: { x: 4 } } }, 'lastResult: result with a list of [name, value] pairs'],
		['todos', { text: 'Leer', completed: false, createdAt: '2026-03-01T12:00:00.000Z' }, null],
		['todos', { text: 'Leer', completed: 'no' }, 'completed: true or false'],
		['todos', null, null],
		['ramos', ['Cálculo'], 'payload is not a record']
	] as const)('%s %j: %s', (feature, payload, problem) => {
		expect(payloadProblem(feature, payload)).toBe(problem);
	});
});
