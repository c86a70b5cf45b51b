import { expect, test } from 'vitest';
import {
	approvalText,
	computedResults,
	gradeFieldText,
	gradePlaceholder,
	planValue,
	predictionCase,
	readGradeField,
	slackText,
	sortedByCodeUnits,
	toggleRenderType
} from './detail';

test.each([
	[0.338, '33.8% de aprobar'],
	[0.512, '51.2% de aprobar'],
	[0.9995, '100.0% de aprobar'],
	[0, '0.0% de aprobar']
])('approvalText(%s)', (probability, text) => {
	expect(approvalText(probability)).toBe(text);
});

test.each([
	[0.2999999999999998, '+0.3'],
	[0.011611661901646642, '+0.0'],
	[-2, '-2.0'],
	[-0.04, '-0.0'],
	[0, '0.0'],
	[Number.NaN, 'NaN'],
	[null, 'NaN']
])('slackText(%s)', (slack, text) => {
	expect(slackText(slack)).toBe(text);
});

test.each([
	[false, true, 0.9999, 'garantizado'],
	[false, true, 0.9995, 'factible'],
	[false, false, 1, 'no-factible'],
	[false, null, null, 'none'],
	[true, true, 1, 'solving']
] as const)('predictionCase(%s, %s, %s)', (solving, feasible, probability, shown) => {
	expect(predictionCase(solving, feasible, probability, 0.9999)).toBe(shown);
});

test.each([
	['', { value: null }],
	['  ', { value: null }],
	['5', { value: 5 }],
	['3,5', { value: 3.5 }],
	['6,25 ', { value: 6.25 }],
	['4.5 puntos', { value: 4.5 }],
	['4,5 puntos', { value: 4.5 }],
	['.5', { value: 0.5 }],
	['1e-7', { value: 1e-7 }],
	['abc', null],
	['1e999', null]
])('readGradeField(%j)', (text, stored) => {
	expect(readGradeField(text)).toEqual(stored);
});

const domains = new Map([['C1', { min: 0, max: 100 }], ['constructor', { min: 1, max: 7 }]]);

test.each([
	['plan value with one decimal', 'C1', { C1: 4 }, '4.0'],
	['stored not-a-number', 'C1', new Map([['C1', null as unknown as number]]), 'NaN'],
	['domain when the plan has no value', 'C1', { NF: 4 }, '0–100'],
	['domain without a plan', 'C1', undefined, '0–100'],
	['no domain either', 'X', undefined, undefined],
	['an inherited name is no plan entry', 'constructor', {}, '1–7'],
	['nor a domain', 'toString', {}, undefined]
])('placeholder: %s', (_, name, plan, text) => {
	expect(gradePlaceholder(name, plan, domains)).toBe(text);
});

// A value the plan asks the student to reach is never shown lower than needed.
const gradeDomains = new Map([['Ex', { min: 1, max: 7 }], ['Pc', { min: 0, max: 100 }]]);

test.each([
	['rounded up, not to the nearest', 'Ex', 5.35, '5.4'],
	['exact at the shown precision', 'Ex', 4.0, '4.0'],
	['noise below 1e-9 does not round up', 'Ex', 5.3000000001, '5.3'],
	['noise above 1e-9 rounds up', 'Ex', 5.300001, '5.4'],
	['rounded up to the domain maximum', 'Ex', 6.96, '7.0'],
	['never above the domain maximum', 'Ex', 7.0000001, '7.0'],
	['a value that is an exact float below the next tenth', 'Pc', 55.01, '55.1'],
	['without a domain', 'X', 5.35, '5.4'],
	['negative values round towards zero', 'X', -1.25, '-1.2']
])('placeholder of a needed grade: %s', (_, name, value, text) => {
	expect(gradePlaceholder(name, { [name]: value }, gradeDomains)).toBe(text);
});

test('computed results: targets with a value, in script order, two decimals', () => {
	expect(computedResults({ NF: 4.3, PC: 4 }, ['PC', 'Missing', 'NF'])).toEqual([
		{ name: 'PC', value: '4.00' },
		{ name: 'NF', value: '4.30' }
	]);
	expect(computedResults(undefined, ['NF'])).toEqual([]);
	expect(planValue({}, '__proto__')).toBeUndefined();
});

test('grade field texts', () => {
	const entries = JSON.parse('{"C1": 5, "C2": null, "__proto__": 3}');
	expect(['C1', 'C2', '__proto__', 'constructor', 'Ex'].map((name) => gradeFieldText(entries, name))).toEqual([
		'5',
		'',
		'3',
		'',
		''
	]);
});

test('free variables sort by character code', () => {
	expect(sortedByCodeUnits(['Cert', 'b', 'C2', 'C1', '_x'])).toEqual(['C1', 'C2', 'Cert', '_x', 'b']);
});

test.each([
	[['constraint'], 'constraint', ['constraint']],
	[['constraint'], 'domain', ['constraint', 'domain']],
	[['constraint', 'domain'], 'constraint', ['domain']]
] as const)('toggleRenderType(%j, %s)', (current, type, next) => {
	expect(toggleRenderType(current, type)).toEqual(next);
});
