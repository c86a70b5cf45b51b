import { describe, expect, it } from 'vitest';
import { misshapenKeys } from './store-shape';

const semesters = [['s1', { name: 'Mis Datos' }]];
const result = { feasible: true, plan: [['x', 4]], probability: 1, constraint_violations: [], libertad: [] };

describe('store file shape', () => {
	it.each<[string, Record<string, unknown>, string[]]>([
		['an empty file', {}, []],
		['a first start', { ACT: 's1', SEM: semesters }, []],
		[
			'a full file',
			{
				PRE: { theme: 'dark', layout: { sidebarCollapsed: true } },
				SEM: semesters,
				ACT: '',
				PSH: ['s1'],
				s1_RMS: [['r1', { name: 'Cálculo', color: '#3b82f6' }]],
				s1_SCH: [['e1', { id: 'e1', category: 'exam', date: '2026-05-04' }]],
				s1_ESC: [
					['n1', { name: 'Base', scriptRaw: '', lastResult: result }],
					['n2', { name: 'Sin resultado', lastResult: null }]
				],
				s1_TOD: [],
				ZELBORA_V2_LKS_SEQ_s1_ramos_r1: 3,
				ZELBORA_V2_UNRESOLVED_CONFLICTS: []
			},
			[]
		],
		['null values read as nothing stored', { ACT: null, SEM: null, PRE: null, s1_RMS: null }, []],
		['numbers in place of the active id and the list', { ACT: 7, SEM: 5 }, ['ACT', 'SEM']],
		['a semester list of bare ids', { SEM: ['s1'] }, ['SEM']],
		['a semester without a name', { SEM: [['s1', {}]] }, ['SEM']],
		['a pair with a number for its id', { SEM: [[1, { name: 'A' }]] }, ['SEM']],
		['preferences as a list', { PRE: ['dark'] }, ['PRE']],
		['pushed semesters as a text', { PSH: 's1' }, ['PSH']],
		['a course list as an object', { s1_RMS: { r1: { name: 'A' } } }, ['s1_RMS']],
		['a list that is a text', { s1_TOD: 'Guía' }, ['s1_TOD']],
		// Records are checked one by one, not here.
		['a to-do that is a text', { s1_TOD: [['t1', 'Guía']] }, []],
		['a scenario plan that is an object', { s1_ESC: [['n1', { lastResult: { plan: { x: 4 } } }]] }, []],
		[
			'sync bookkeeping is left to its readers',
			{ ZELBORA_V2_WATERMARK_u1: 'x', ZELBORA_V2_LKS_PAYLOAD_s1_todos_x_TOD: null, ZELBORA_V2_LKS_SEQ_s1_ramos_a_RMS: 2 },
			[]
		]
	])('%s', (_, file, expected) => {
		expect(misshapenKeys(Object.entries(file))).toEqual(expected);
	});
});
