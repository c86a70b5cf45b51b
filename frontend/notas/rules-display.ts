// The page's own reader of grading rules: what the rules show as formulas, which grade
// fields they offer and which ranges those fields hint at. The solver reads the same text
// on its own terms and alone decides what is computed; this reader is lenient and drops
// any line it cannot read, without a message.

export type ComparisonOperator = '>=' | '<=' | '==' | '>' | '<';
export type BinaryOperator = '+' | '-' | '*' | '/' | '**';

export type Expression =
	| { type: 'number'; value: number }
	| { type: 'variable'; name: string }
	| { type: 'parens'; expression: Expression }
	| { type: 'binary'; operator: BinaryOperator; left: Expression; right: Expression }
	| { type: 'function'; name: string; args: Expression[] };

export type Statement =
	| { type: 'assignment'; lhs: string; expression: Expression; raw: string; label: string | null }
	| {
			type: 'constraint';
			left: Expression;
			right: Expression;
			operator: ComparisonOperator;
			raw: string;
			label: string | null;
	  }
	| { type: 'domain'; variables: string[]; min: number; max: number; raw: string; label: string | null };

export interface DomainRange {
	min: number;
	max: number;
}

/**
 * Deepest expression tree the reader builds. Real rules stay far below it; a deeper
 * (typically pasted or generated) line is dropped, so that no recursion over the tree,
 * here or in the formula renderer, can exhaust the page's stack.
 */
export const MAX_EXPRESSION_DEPTH = 100;

class UnreadableLine extends Error {}

const NAME = '[A-Za-z_][A-Za-z0-9_]*';
const BOUND = '-?\\d+(?:\\.\\d+)?';
const NAME_LIST = `${NAME}(?:\\s*,\\s*${NAME})*`;
const BOUNDS = `\\[\\s*(${BOUND})\\s*,\\s*(${BOUND})\\s*\\]`;
const DOMINIO_START = /^dominio(?![\p{L}\p{N}_])/iu;
const DOMINIO_FORM = new RegExp(`^dominio\\s+(${NAME_LIST})\\s*${BOUNDS}$`, 'i');
const IN_START = /(?:^|[^\p{L}\p{N}_])in\s*\[/u;
const IN_FORM = new RegExp(`^(${NAME_LIST})\\s+in\\s*${BOUNDS}$`);
const ASSIGNMENT_FORM = new RegExp(`^(${NAME})\\s*=(?!=)\\s*(.+)$`, 's');
const LABEL_FORBIDDEN = /[=<>+\-*/()[\]]/;

/** Reads a rules text into its statements, in line order; unreadable lines are left out. */
export function parseRulesForDisplay(rules: string): Statement[] {
	if (rules.trim() === '') return [];
	const statements: Statement[] = [];
	for (const line of rules.split('\n')) {
		const raw = line.trim();
		if (raw === '' || raw.startsWith('//')) continue;
		try {
			const statement = parseLine(raw);
			if (statement) statements.push(statement);
		} catch (error) {
			if (!(error instanceof UnreadableLine)) throw error;
		}
	}
	return statements;
}

function splitLabel(line: string): { label: string | null; text: string } {
	const colon = line.indexOf(':');
	if (colon >= 0 && line[colon + 1] !== ':') {
		const label = line.slice(0, colon).trim();
		if (label !== '' && !LABEL_FORBIDDEN.test(label)) return { label, text: line.slice(colon + 1).trim() };
	}
	return { label: null, text: line };
}

function parseLine(raw: string): Statement | null {
	const { label, text } = splitLabel(raw);

	if (DOMINIO_START.test(text)) {
		const match = DOMINIO_FORM.exec(text);
		if (!match) throw new UnreadableLine(`Sintaxis de dominio inválida: ${text}`);
		return domain(match, text, label);
	}
	if (IN_START.test(text)) {
		const match = IN_FORM.exec(text);
		if (!match) throw new UnreadableLine(`Sintaxis 'in' de dominio inválida: ${text}`);
		return domain(match, text, label);
	}

	const assignment = ASSIGNMENT_FORM.exec(text);
	if (assignment) {
		const rest = assignment[2].trim();
		if (rest !== '' && !splitComparison(rest)) {
			return { type: 'assignment', lhs: assignment[1], expression: parseExpression(rest), raw, label };
		}
	}

	const comparison = splitComparison(text);
	if (!comparison) return null;
	return {
		type: 'constraint',
		left: parseExpression(comparison.left),
		right: parseExpression(comparison.right),
		operator: comparison.operator,
		raw,
		label
	};
}

function domain(match: RegExpExecArray, text: string, label: string | null): Statement {
	return {
		type: 'domain',
		variables: match[1].split(',').map((name) => name.trim()),
		min: Number(match[2]),
		max: Number(match[3]),
		raw: text,
		label
	};
}

const COMPARISON_CHARS = /[<>=]/;

function splitComparison(text: string): { left: string; operator: ComparisonOperator; right: string } | null {
	for (let i = 0; i < text.length; i++) {
		const two = text.slice(i, i + 2);
		let operator: ComparisonOperator;
		if (two === '>=' || two === '<=' || two === '==') operator = two;
		else if (text[i] === '>' || text[i] === '<') operator = text[i] as '>' | '<';
		else continue;
		const left = text.slice(0, i).trim();
		const right = text.slice(i + operator.length).trim();
		if (left === '' || right === '' || COMPARISON_CHARS.test(left) || COMPARISON_CHARS.test(right)) return null;
		return { left, operator, right };
	}
	return null;
}

type Token =
	| { kind: 'number'; text: string }
	| { kind: 'operator'; text: string }
	| { kind: 'name'; text: string }
	| { kind: 'punct'; text: ',' | '(' | ')' | ':' }
	| { kind: 'end'; text: 'EOF' };

const TOKEN_PATTERNS: [Token['kind'], RegExp][] = [
	['number', /\d+(?:\.\d+)?/y],
	['operator', /\*\*|>=|<=|==|[><+\-*/]/y],
	['name', /[A-Za-z_][A-Za-z0-9_]*/y],
	['punct', /[,():]/y]
];

function tokenize(source: string): Token[] {
	const text = source.replace(/\s+/g, ' ').trim();
	const tokens: Token[] = [];
	let i = 0;
	scan: while (i < text.length) {
		for (const [kind, pattern] of TOKEN_PATTERNS) {
			pattern.lastIndex = i;
			const match = pattern.exec(text);
			if (match) {
				tokens.push({ kind, text: match[0] } as Token);
				i += match[0].length;
				continue scan;
			}
		}
		i++;
	}
	tokens.push({ kind: 'end', text: 'EOF' });
	return tokens;
}

/** Recursive descent over the tokens, refusing any tree deeper than the cap. */
class ExpressionReader {
	#tokens: Token[];
	#at = 0;
	#nesting = 0;
	#depths = new WeakMap<Expression, number>();

	constructor(text: string) {
		this.#tokens = tokenize(text);
	}

	read(): Expression {
		return this.#expression();
	}

	#peek(): Token {
		return this.#tokens[this.#at];
	}

	#next(): Token {
		const token = this.#tokens[this.#at];
		if (token.kind !== 'end') this.#at++;
		return token;
	}

	#isOperator(...operators: string[]): boolean {
		const token = this.#peek();
		return token.kind === 'operator' && operators.includes(token.text);
	}

	#node(expression: Expression, ...children: Expression[]): Expression {
		let depth = 0;
		for (const child of children) depth = Math.max(depth, this.#depths.get(child) ?? 1);
		if (depth + 1 > MAX_EXPRESSION_DEPTH) throw new UnreadableLine('Expresión demasiado anidada');
		this.#depths.set(expression, depth + 1);
		return expression;
	}

	#nested<T>(read: () => T): T {
		if (++this.#nesting > MAX_EXPRESSION_DEPTH) throw new UnreadableLine('Expresión demasiado anidada');
		try {
			return read();
		} finally {
			this.#nesting--;
		}
	}

	#expression(): Expression {
		return this.#nested(() => {
			let left = this.#term();
			while (this.#isOperator('+', '-')) {
				const operator = this.#next().text as BinaryOperator;
				const right = this.#term();
				left = this.#node({ type: 'binary', operator, left, right }, left, right);
			}
			return left;
		});
	}

	#term(): Expression {
		let left = this.#power();
		while (this.#isOperator('*', '/')) {
			const operator = this.#next().text as BinaryOperator;
			const right = this.#power();
			left = this.#node({ type: 'binary', operator, left, right }, left, right);
		}
		return left;
	}

	#power(): Expression {
		const base = this.#signed();
		if (!this.#isOperator('**')) return base;
		this.#next();
		const exponent = this.#nested(() => this.#power());
		return this.#node({ type: 'binary', operator: '**', left: base, right: exponent }, base, exponent);
	}

	#signed(): Expression {
		if (!this.#isOperator('-')) return this.#primary();
		this.#next();
		const zero = this.#node({ type: 'number', value: 0 });
		const operand = this.#primary();
		return this.#node({ type: 'binary', operator: '-', left: zero, right: operand }, zero, operand);
	}

	#primary(): Expression {
		const token = this.#next();
		if (token.kind === 'number') return this.#node({ type: 'number', value: Number(token.text) });
		if (token.kind === 'name') {
			if (this.#peek().text !== '(' || this.#peek().kind !== 'punct') {
				return this.#node({ type: 'variable', name: token.text });
			}
			this.#next();
			const args: Expression[] = [];
			if (!this.#closing()) {
				args.push(this.#expression());
				while (this.#peek().kind === 'punct' && this.#peek().text === ',') {
					this.#next();
					args.push(this.#expression());
				}
			}
			this.#expectClosing();
			return this.#node({ type: 'function', name: token.text, args }, ...args);
		}
		if (token.kind === 'punct' && token.text === '(') {
			const inner = this.#expression();
			this.#expectClosing();
			return this.#node({ type: 'parens', expression: inner }, inner);
		}
		throw new UnreadableLine(`Token inesperado: '${token.text}'`);
	}

	#closing(): boolean {
		const token = this.#peek();
		return token.kind === 'punct' && token.text === ')';
	}

	#expectClosing(): void {
		if (!this.#closing()) throw new UnreadableLine(`Se esperaba ')', se encontró '${this.#peek().text}'`);
		this.#next();
	}
}

function parseExpression(text: string): Expression {
	return new ExpressionReader(text).read();
}

function forEachVariable(expression: Expression, visit: (name: string) => void): void {
	switch (expression.type) {
		case 'variable':
			visit(expression.name);
			break;
		case 'parens':
			forEachVariable(expression.expression, visit);
			break;
		case 'binary':
			forEachVariable(expression.left, visit);
			forEachVariable(expression.right, visit);
			break;
		case 'function':
			for (const arg of expression.args) forEachVariable(arg, visit);
			break;
	}
}

/** Variables that occur in assignments and constraints but are never assigned, in order of first occurrence. */
export function collectFreeVariables(statements: readonly Statement[]): string[] {
	const seen = new Set<string>();
	const add = (name: string) => seen.add(name);
	for (const statement of statements) {
		if (statement.type === 'assignment') forEachVariable(statement.expression, add);
		else if (statement.type === 'constraint') {
			forEachVariable(statement.left, add);
			forEachVariable(statement.right, add);
		}
	}
	for (const target of assignmentTargets(statements)) seen.delete(target);
	return [...seen];
}

/** The assigned names, in script order. */
export function assignmentTargets(statements: readonly Statement[]): string[] {
	return statements.flatMap((s) => (s.type === 'assignment' ? [s.lhs] : []));
}

/** Each domain's range by variable name; a later line replaces an earlier one. */
export function collectDomains(statements: readonly Statement[]): Map<string, DomainRange> {
	const domains = new Map<string, DomainRange>();
	for (const statement of statements) {
		if (statement.type !== 'domain') continue;
		for (const name of statement.variables) domains.set(name, { min: statement.min, max: statement.max });
	}
	return domains;
}

const LATEX_TEXT_ESCAPES: Record<string, string> = {
	'\\': '\\textbackslash{}',
	'{': '\\{',
	'}': '\\}',
	'^': '\\^{}',
	_: '\\_',
	'&': '\\&',
	'%': '\\%',
	$: '\\$',
	'#': '\\#',
	'~': '\\textasciitilde{}'
};

/** Makes a text safe inside a TeX text group. */
export function escapeLatexText(text: string): string {
	return text.replace(/[\\{}^_&%$#~]/g, (c) => LATEX_TEXT_ESCAPES[c]);
}

const COMPARISON_LATEX: Record<ComparisonOperator, string> = {
	'>=': '\\geq',
	'<=': '\\leq',
	'==': '=',
	'>': '>',
	'<': '<'
};

/** TeX text of a statement or an expression; throws for escalon() without argument. */
export function toLatex(node: Statement | Expression): string {
	switch (node.type) {
		case 'assignment':
			return `${labelPrefix(node.label)}\\text{${node.lhs}} = ${toLatex(node.expression)}`;
		case 'constraint':
			return `${labelPrefix(node.label)}${toLatex(node.left)} ${COMPARISON_LATEX[node.operator]} ${toLatex(node.right)}`;
		case 'domain':
			return `${labelPrefix(node.label)}\\text{${node.variables.join(',\\, ')}} \\in [${node.min},\\, ${node.max}]`;
		case 'number':
			return String(node.value);
		case 'variable': {
			const indexed = /^([A-Za-z_]+)(\d+)$/.exec(node.name);
			return indexed ? `${indexed[1]}_{${indexed[2]}}` : node.name;
		}
		case 'parens':
			return `\\left(${toLatex(node.expression)}\\right)`;
		case 'binary':
			return binaryLatex(node.operator, node.left, node.right);
		case 'function':
			return functionLatex(node.name, node.args);
	}
}

function labelPrefix(label: string | null): string {
	return label === null ? '' : `\\text{${escapeLatexText(label)}}: \\;`;
}

function unwrapped(expression: Expression): string {
	return toLatex(expression.type === 'parens' ? expression.expression : expression);
}

function binaryLatex(operator: BinaryOperator, left: Expression, right: Expression): string {
	switch (operator) {
		case '*':
			return `${toLatex(left)} \\cdot ${toLatex(right)}`;
		case '/':
			return `\\dfrac{${unwrapped(left)}}{${unwrapped(right)}}`;
		case '**':
			return `${toLatex(left)}^{${unwrapped(right)}}`;
		default:
			return `${toLatex(left)} ${operator} ${toLatex(right)}`;
	}
}

function functionLatex(name: string, args: Expression[]): string {
	const list = (separator: string) => args.map(toLatex).join(separator);
	switch (name) {
		case 'prom':
			return `\\dfrac{${list(' + ')}}{${args.length}}`;
		case 'cada':
			return `\\forall \\left(${list(',\\, ')}\\right)`;
		case 'escalon':
			if (args.length === 0) throw new Error('escalon() sin argumento en toLatex');
			return `\\theta\\left(${toLatex(args[0])}\\right)`;
		case 'min':
		case 'max':
			return `\\${name}\\left(${list(',\\, ')}\\right)`;
		default:
			return `\\operatorname{${name}}\\left(${list(',\\, ')}\\right)`;
	}
}
