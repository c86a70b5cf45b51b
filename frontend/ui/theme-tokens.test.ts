import { describe, expect, it } from 'vitest';
import { themeStyleSheet, themeTokens, type ThemeId } from './theme-tokens';

const THEME_ORDER: ThemeId[] = ['light', 'dark', 'nord', 'latte', 'retrowave', 'forest', 'dracula', 'sakura'];

// Solid values per theme; "-" means the theme shows the light value.
const SOLIDS = `
base-100     | 100% 0 0 | 25.33% .016 252.42 | 29% .02 260 | 96% .015 60 | 18% .04 280 | 22% .02 150 | 23% .03 272 | 97% .01 350
base-200     | 98.51% 0 0 | 23.26% .014 253.1 | 25% .02 260 | 93% .02 60 | 22% .04 280 | 26% .02 150 | 28% .03 272 | 94% .02 350
base-300     | 98.42% .0034 247.86 | 21.15% .012 254.09 | 21% .02 260 | 88% .03 60 | 26% .04 280 | 30% .02 150 | 33% .03 272 | 90% .03 350
base-400     | 86.9% .0198 252.89 | 14% .005 285.823 | 36% .02 260 | 80% .04 60 | 32% .06 280 | 36% .03 150 | 40% .04 272 | 85% .04 350
content      | 27.84% .0335 257.67 | 85.5% .005 285.823 | 94% .01 260 | 28% .02 60 | 95% .02 280 | 92% .03 120 | 95% .01 272 | 35% .05 350
success-100  | 72.3% .219 149.579 | 72.3% .219 149.579 | 78% .12 150 | 62% .15 145 | - | - | - | -
warning-100  | 76.9% .188 70.08 | 76.9% .188 70.08 | 82% .16 90 | 70% .16 75 | - | - | - | -
error-100    | 63.7% .237 25.331 | 63.7% .237 25.331 | 60% .18 30 | 55% .18 25 | - | - | - | -
primary-100  | 58.54% .2041 277.12 | 58.54% .2041 277.12 | 75% .06 220 | 52% .12 50 | 72% .2 250 | 72% .11 150 | 78% .13 285 | 75% .12 350
schedule-100 | 62.31% .188 259.81 | 62.31% .188 259.81 | 70% .07 235 | 58% .1 145 | 75% .18 200 | 65% .08 180 | 88% .1 200 | 70% .1 300
grades-100   | 72.27% .192 149.58 | 72.27% .192 149.58 | 78% .12 150 | 65% .14 85 | 85% .2 120 | 82% .14 85 | 85% .18 145 | 80% .11 150
calendar-100 | 62.68% .2325 303.9 | 62.68% .2325 303.9 | 68% .1 300 | 50% .13 15 | 65% .22 300 | 60% .12 35 | 80% .15 350 | 65% .15 15
classes-100  | 70.49% .1867 47.6 | 70.49% .1867 47.6 | 72% .14 55 | 48% .08 45 | 75% .2 20 | 55% .08 120 | 82% .16 70 | 72% .1 50
config-100   | 55.44% .0407 257.42 | 55.44% .0407 257.42 | 55% .06 240 | 45% .03 250 | 50% .1 280 | 45% .04 160 | 65% .05 272 | 55% .03 350
todos-100    | 80% .17 95 | 80% .17 95 | 80% .13 78 | 70% .09 210 | 85% .18 90 | 78% .13 60 | 85% .15 95 | 78% .11 85
`;

const solids = new Map<string, string[]>(
	SOLIDS.trim()
		.split('\n')
		.map((line) => {
			const [token, ...values] = line.split('|').map((cell) => cell.trim());
			return [token, values];
		})
);

const STATES = ['success', 'warning', 'error'];
const ACCENTS = ['primary', 'schedule', 'grades', 'calendar', 'classes', 'config', 'todos'];

function alphasFor(theme: ThemeId, family: string): string[] {
	const soft = (theme === 'nord' || theme === 'latte') && ACCENTS.includes(family);
	return soft ? ['.65', '.33', '.15'] : ['.6549', '.3275', '.1638'];
}

/** What the page's root element resolves for one token under one theme. */
function expectedValue(theme: ThemeId, token: string): string {
	const [, family, level] = /^(\w+)-?(\d*)$/.exec(token.replace('--color-', ''))!;
	const solidKey = family === 'content' || family === 'base' ? token.replace('--color-', '') : `${family}-100`;
	const row = solids.get(solidKey)!;
	const own = row[THEME_ORDER.indexOf(theme)];
	const fromLight = own === '-';
	const lch = fromLight ? row[0] : own;
	if (family === 'base' || family === 'content' || level === '100') return `oklch(${lch})`;
	const alpha = alphasFor(fromLight ? 'light' : theme, family)[Number(level) / 100 - 2];
	return `oklch(${lch} / ${alpha})`;
}

const ALL_TOKENS = [
	'--color-base-100', '--color-base-200', '--color-base-300', '--color-base-400', '--color-content',
	...[...STATES, ...ACCENTS].flatMap((f) => [100, 200, 300, 400].map((l) => `--color-${f}-${l}`))
];

/** Resolves the cascade of the generated sheet: base rule, then the theme's class rule. */
function resolved(theme: ThemeId): Map<string, string> {
	const values = new Map(themeTokens('light'));
	if (theme !== 'light') for (const [name, value] of themeTokens(theme)) values.set(name, value);
	return values;
}

describe('theme tokens', () => {
	it('the base rule defines exactly the 45 tokens, each once', () => {
		const names = themeTokens('light').map(([name]) => name);
		expect(names).toHaveLength(45);
		expect(new Set(names)).toEqual(new Set(ALL_TOKENS));
	});

	it.each(THEME_ORDER)('%s defines no token the base rule lacks', (theme) => {
		for (const [name] of themeTokens(theme)) expect(ALL_TOKENS).toContain(name);
	});

	for (const theme of THEME_ORDER) {
		it(`${theme}: every token resolves to its table value`, () => {
			const values = resolved(theme);
			expect(values.size).toBe(ALL_TOKENS.length);
			for (const token of ALL_TOKENS) expect([token, values.get(token)]).toEqual([token, expectedValue(theme, token)]);
		});
	}

	it.each([
		['dark', 45], ['nord', 45], ['latte', 45],
		['retrowave', 33], ['forest', 33], ['dracula', 33], ['sakura', 33]
	] as [ThemeId, number][])('%s sets %i tokens of its own', (theme, count) => {
		expect(themeTokens(theme)).toHaveLength(count);
	});

	it('retro shows the light red for errors while surfaces change', () => {
		const retro = resolved('retrowave');
		expect(retro.get('--color-error-100')).toBe('oklch(63.7% .237 25.331)');
		expect(retro.get('--color-base-100')).toBe('oklch(18% .04 280)');
	});

	it('puts light on the bare root and each other theme on a root class', () => {
		const sheet = themeStyleSheet();
		const selectors = sheet.split('\n').map((rule) => rule.slice(0, rule.indexOf('{')));
		expect(selectors).toEqual([':root', ...THEME_ORDER.slice(1).map((t) => `:root.${t}`)]);
		expect(sheet).toContain(':root.nord{--color-base-100:oklch(29% .02 260);');
		expect(sheet).not.toContain('.light');
	});
});
