import { describe, expect, test } from 'vitest';
import {
	assignmentTargets,
	collectDomains,
	collectFreeVariables,
	escapeLatexText,
	MAX_EXPRESSION_DEPTH,
	parseRulesForDisplay,
	toLatex
} from './rules-display';

function only(line: string) {
	const statements = parseRulesForDisplay(line);
	expect(statements).toHaveLength(1);
	return statements[0];
}

describe('toLatex of one rules line', () => {
	test.each([
		['PC = prom(C1, C2)', '\\text{PC} = \\dfrac{C_{1} + C_{2}}{2}'],
		['Aprobación: NF >= 55', '\\text{Aprobación}: \\;NF \\geq 55'],
		['cada(C1, C2) >= 30', '\\forall \\left(C_{1},\\, C_{2}\\right) \\geq 30'],
		['dominio C1, C2 [0, 100]', '\\text{C1,\\, C2} \\in [0,\\, 100]'],
		['Cert in [1.0, 7.0]', '\\text{Cert} \\in [1,\\, 7]'],
		['R = (a + b) / 2', '\\text{R} = \\dfrac{a + b}{2}'],
		['P = (a + b) ** (1 / 2)', '\\text{P} = \\left(a + b\\right)^{\\dfrac{1}{2}}'],
		['Q = -x ** 2', '\\text{Q} = 0 - x^{2}'],
		['M = max(NF, 70) + foo(x)', '\\text{M} = \\max\\left(NF,\\, 70\\right) + \\operatorname{foo}\\left(x\\right)'],
		['Etiqueta_x: NF >= 4', '\\text{Etiqueta\\_x}: \\;NF \\geq 4'],
		['Nota_final = L10 * 0.5', '\\text{Nota_final} = L_{10} \\cdot 0.5'],
		['x <= 3', 'x \\leq 3'],
		['x == 3', 'x = 3'],
		['x > y - 1', 'x > y - 1'],
		['B = escalon(NF - 55, 3) * 5', '\\text{B} = \\theta\\left(NF - 55\\right) \\cdot 5'],
		['m = min(a, b) + prom()', '\\text{m} = \\min\\left(a,\\, b\\right) + \\dfrac{}{0}'],
		['Rango: dominio A [-1, 2.5]', '\\text{Rango}: \\;\\text{A} \\in [-1,\\, 2.5]']
	])('%s', (line, tex) => {
		expect(toLatex(only(line))).toBe(tex);
	});

	test('escalon() without argument cannot be written', () => {
		expect(() => toLatex(only('X = escalon()'))).toThrow('escalon() sin argumento en toLatex');
	});
});

describe('parseRulesForDisplay', () => {
	test.each([
		['dominios D [0, 1]'],
		['G in [.5, 1]'],
		['A, , B in [0, 1]'],
		['dominio A, B, [0, 10]'],
		['dominio A, B'],
		['Nota != 4 +'],
		['x = a > b'],
		['a <= b <= c'],
		['Final:'],
		['x = (a + b'],
		['x = * 2'],
		['x >= - -3'],
		['plain words']
	])('drops %s', (line) => {
		expect(parseRulesForDisplay(line)).toEqual([]);
	});

	test('E in[0,1] is a domain here', () => {
		expect(only('E in[0,1]')).toEqual({ type: 'domain', variables: ['E'], min: 0, max: 1, raw: 'E in[0,1]', label: null });
	});

	test('a labelled domain keeps its label and the text after it as raw', () => {
		expect(only('Rango: DOMINIO A,B [1, 7]')).toEqual({
			type: 'domain',
			variables: ['A', 'B'],
			min: 1,
			max: 7,
			raw: 'DOMINIO A,B [1, 7]',
			label: 'Rango'
		});
	});

	test.each([
		['blank text', '  \n\t', 0],
		['comments and blank lines', '// a\n\n   // b = 1\n', 0],
		['carriage returns', 'x >= 1\r\ny >= 2\r\n', 2],
		['identical lines stay', 'x >= 1\nx >= 1', 2],
		['a semicolon is skipped', 'A = 5; B = 6', 1]
	])('%s', (_, rules, count) => {
		expect(parseRulesForDisplay(rules)).toHaveLength(count);
	});

	test('lines keep their order and the raw line with its label', () => {
		const statements = parseRulesForDisplay('dominio x [0, 10]\nFinal: y = x * 2\nFinal: y >= 4');
		expect(statements.map((s) => [s.type, s.raw, s.label])).toEqual([
			['domain', 'dominio x [0, 10]', null],
			['assignment', 'Final: y = x * 2', 'Final'],
			['constraint', 'Final: y >= 4', 'Final']
		]);
	});

	test.each([
		['a name outside ASCII is cut', 'Cálculo >= 4', ['C']],
		['the cut pieces in a sum', 'Cá + lculo >= 4', ['C', 'lculo']],
		['a leading point is skipped', 'x = .5 + a', ['a']],
		['the colons end a label candidate', 'a::b >= 1', ['a']],
		['a candidate with an operator is no label', 'x+1: y >= 2', ['x']]
	])('%s', (_, line, free) => {
		expect(collectFreeVariables(parseRulesForDisplay(line))).toEqual(free);
	});

	test('an assignment whose right side does not read is dropped', () => {
		expect(parseRulesForDisplay('x = ( 1')).toEqual([]);
	});

	test('10,000 nested parentheses are dropped without throwing', () => {
		const deep = `x = ${'('.repeat(10_000)}1${')'.repeat(10_000)}\ny >= 1`;
		expect(parseRulesForDisplay(deep).map((s) => s.raw)).toEqual(['y >= 1']);
	});

	test.each([
		['a long sum', `x = ${Array(5_000).fill('a').join(' + ')}`],
		['a long power chain', `x = ${Array(5_000).fill('a').join(' ** ')}`],
		['nested calls', `x = ${'f('.repeat(5_000)}1${')'.repeat(5_000)}`]
	])('%s beyond the depth cap is dropped', (_, line) => {
		expect(parseRulesForDisplay(line)).toEqual([]);
	});

	test('an expression at the depth cap is kept and can be written', () => {
		const nesting = MAX_EXPRESSION_DEPTH - 1;
		const [statement] = parseRulesForDisplay(`${'('.repeat(nesting - 1)}x${')'.repeat(nesting - 1)} >= 1`);
		expect(toLatex(statement)).toContain('x');
	});
});

describe('derived values', () => {
	const statements = parseRulesForDisplay(
		'NF = PC * 0.6 + Cert * 0.4\nPC = prom(C1, C2)\nNF >= 55\ndominio C1, C2 [0, 100]\nC2 in [1, 7]\ndominio Z [0, 1]'
	);

	test('free variables in order of first occurrence, targets removed, domain-only names left out', () => {
		expect(collectFreeVariables(statements)).toEqual(['Cert', 'C1', 'C2']);
		expect([...collectFreeVariables(statements)].sort()).toEqual(['C1', 'C2', 'Cert']);
	});

	test('assignment targets in script order', () => {
		expect(assignmentTargets(statements)).toEqual(['NF', 'PC']);
	});

	test('a later domain line replaces an earlier one', () => {
		expect([...collectDomains(statements)]).toEqual([
			['C1', { min: 0, max: 100 }],
			['C2', { min: 1, max: 7 }],
			['Z', { min: 0, max: 1 }]
		]);
	});

	test('names such as constructor and __proto__ are ordinary variables', () => {
		const odd = parseRulesForDisplay('dominio constructor, __proto__ [0, 5]\nconstructor + __proto__ >= 1');
		expect(collectFreeVariables(odd)).toEqual(['constructor', '__proto__']);
		expect(collectDomains(odd).get('__proto__')).toEqual({ min: 0, max: 5 });
		expect(collectDomains(parseRulesForDisplay('x >= 1')).get('constructor')).toBeUndefined();
	});
});

test.each([
	['a_b', 'a\\_b'],
	['\\{}^_&%$#~', '\\textbackslash{}\\{\\}\\^{}\\_\\&\\%\\$\\#\\textasciitilde{}'],
	['Nota é 1', 'Nota é 1']
])('escapeLatexText(%s)', (text, escaped) => {
	expect(escapeLatexText(text)).toBe(escaped);
});
