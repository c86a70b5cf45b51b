import { describe, expect, it } from 'vitest';
import { mendStore, type StoreMending } from './store-shape';

const semesters = [['s1', { name: 'Mis Datos' }]];
const course = { name: 'Cálculo', color: '#3b82f6' };
const todo = { text: 'Guía', completed: false, createdAt: '' };
const result = { feasible: true, plan: [['x', 4]], probability: 1, constraint_violations: [], libertad: [] };

describe('store file shape', () => {
	it.each<[string, Record<string, unknown>, Partial<StoreMending>]>([
		['an empty file', {}, {}],
		['a first start', { ACT: 's1', SEM: semesters }, {}],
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
					['n1', { name: 'Base', scriptRaw: '', variableEntries: {}, renderTypes: ['constraint'], lastResult: result }],
					['n2', { name: 'Sin resultado', scriptRaw: '', variableEntries: {}, renderTypes: ['constraint'], lastResult: null }]
				],
				s1_TOD: [],
				ZELBORA_V2_LKS_SEQ_s1_ramos_r1: 3,
				ZELBORA_V2_UNRESOLVED_CONFLICTS: []
			},
			{}
		],
		['null values read as nothing stored', { ACT: null, SEM: null, PRE: null, s1_RMS: null }, {}],
		['a semester list of bare ids', { SEM: ['s1'] }, { faults: 1, writes: [['SEM', []]] }],
		['numbers in place of the active id and the list', { ACT: 7, SEM: 5 }, { faults: 2, writes: [['ACT', ''], ['SEM', []]] }],
		['a semester without a name', { SEM: [['s1', {}]] }, { faults: 1, writes: [['SEM', [['s1', { name: 'Semestre recuperado' }]]]], recovered: ['Semestre recuperado'] }],
		['a pair with a number for its id', { SEM: [[1, { name: 'A' }]] }, { faults: 1, writes: [['SEM', []]] }],
		['preferences as a list', { PRE: ['dark'] }, { faults: 1, removals: ['PRE'] }],
		['a course list as an object', { s1_RMS: { r1: { name: 'A' } } }, { faults: 1, removals: ['s1_RMS'] }],
		['a list that is a text', { s1_TOD: 'Guía' }, { faults: 1, removals: ['s1_TOD'] }],
		[
			'lists of semesters the registry does not hold',
			{ SEM: semesters, s2_TOD: [['t1', todo]], s3_RMS: [['r1', course]], s3_SCH: [], s4_RMS: [] },
			{
				faults: 2,
				writes: [['SEM', [...semesters, ['s2', { name: 'Semestre recuperado' }], ['s3', { name: 'Semestre recuperado 2' }]]]],
				recovered: ['Semestre recuperado', 'Semestre recuperado 2']
			}
		],
		['a list of no semester', { SEM: semesters, _RMS: [['r1', course]] }, {}],
		[
			'a list left out with the sync bookkeeping of its records',
			{ s1_RMS: 5, ZELBORA_V2_LKS_SEQ_s1_ramos_r1: 2, ZELBORA_V2_LKS_PAYLOAD_s1_ramos_r1: course, ZELBORA_V2_LKS_SEQ_s1_todos_t1: 1 },
			{ faults: 1, removals: ['s1_RMS'], leftOut: [{ semesterId: 's1', feature: 'ramos', entityId: 'r1' }] }
		],
		// Records are checked one by one, not here.
		[
			'a to-do that is a text beside a good one',
			{ SEM: semesters, s1_TOD: [['t1', 'Guía'], ['t2', todo]] },
			{ faults: 1, writes: [['s1_TOD', [['t2', todo]]]], leftOut: [{ semesterId: 's1', feature: 'todos', entityId: 't1' }] }
		],
		[
			'sync bookkeeping is left to its readers',
			{ ZELBORA_V2_WATERMARK_u1: 'x', ZELBORA_V2_LKS_PAYLOAD_s1_todos_x_TOD: null, ZELBORA_V2_LKS_SEQ_s1_ramos_a_RMS: 2 },
			{}
		]
	])('%s', (_, file, expected) => {
		expect(mendStore(Object.entries(file))).toEqual({ writes: [], removals: [], leftOut: [], faults: 0, recovered: [], ...expected });
	});
});
