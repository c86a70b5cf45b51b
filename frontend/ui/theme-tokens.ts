// Colour tokens of the eight themes. The style sheet is generated from this
// table, so the table is the single place where a colour value lives.

import type { ThemeId } from '../data';

export type { ThemeId };

export const STATE_FAMILIES = ['success', 'warning', 'error'] as const;
export const ACCENT_FAMILIES = [
	'primary',
	'schedule',
	'grades',
	'calendar',
	'classes',
	'config',
	'todos'
] as const;
export const FAMILIES = [...STATE_FAMILIES, ...ACCENT_FAMILIES] as const;
export type Family = (typeof FAMILIES)[number];

export const SURFACE_TOKENS = [
	'--color-base-100',
	'--color-base-200',
	'--color-base-300',
	'--color-base-400',
	'--color-content'
] as const;

/** Lightness, chroma and hue as written in CSS: "58.54% .2041 277.12". */
type Lch = string;

interface ThemeColours {
	surfaces: Record<(typeof SURFACE_TOKENS)[number], Lch>;
	/** Solid ("-100") colour per family; a theme without state colours shows the light ones. */
	families: Partial<Record<Family, Lch>>;
	/** Alphas of the "-200", "-300" and "-400" tints of the accent families. */
	accentAlphas: readonly [string, string, string];
}

export const STANDARD_ALPHAS = ['.6549', '.3275', '.1638'] as const;
const SOFT_ALPHAS = ['.65', '.33', '.15'] as const;

const LIGHT_FAMILIES: Record<Family, Lch> = {
	success: '72.3% .219 149.579',
	warning: '76.9% .188 70.08',
	error: '63.7% .237 25.331',
	primary: '58.54% .2041 277.12',
	schedule: '62.31% .188 259.81',
	grades: '72.27% .192 149.58',
	calendar: '62.68% .2325 303.9',
	classes: '70.49% .1867 47.6',
	config: '55.44% .0407 257.42',
	todos: '80% .17 95'
};

export const THEME_COLOURS: Record<ThemeId, ThemeColours> = {
	light: {
		surfaces: {
			'--color-base-100': '100% 0 0',
			'--color-base-200': '98.51% 0 0',
			'--color-base-300': '98.42% .0034 247.86',
			'--color-base-400': '86.9% .0198 252.89',
			'--color-content': '27.84% .0335 257.67'
		},
		families: LIGHT_FAMILIES,
		accentAlphas: STANDARD_ALPHAS
	},
	dark: {
		surfaces: {
			'--color-base-100': '25.33% .016 252.42',
			'--color-base-200': '23.26% .014 253.1',
			'--color-base-300': '21.15% .012 254.09',
			'--color-base-400': '14% .005 285.823',
			'--color-content': '85.5% .005 285.823'
		},
		families: LIGHT_FAMILIES,
		accentAlphas: STANDARD_ALPHAS
	},
	nord: {
		surfaces: {
			'--color-base-100': '29% .02 260',
			'--color-base-200': '25% .02 260',
			'--color-base-300': '21% .02 260',
			'--color-base-400': '36% .02 260',
			'--color-content': '94% .01 260'
		},
		families: {
			success: '78% .12 150',
			warning: '82% .16 90',
			error: '60% .18 30',
			primary: '75% .06 220',
			schedule: '70% .07 235',
			grades: '78% .12 150',
			calendar: '68% .1 300',
			classes: '72% .14 55',
			config: '55% .06 240',
			todos: '80% .13 78'
		},
		accentAlphas: SOFT_ALPHAS
	},
	latte: {
		surfaces: {
			'--color-base-100': '96% .015 60',
			'--color-base-200': '93% .02 60',
			'--color-base-300': '88% .03 60',
			'--color-base-400': '80% .04 60',
			'--color-content': '28% .02 60'
		},
		families: {
			success: '62% .15 145',
			warning: '70% .16 75',
			error: '55% .18 25',
			primary: '52% .12 50',
			schedule: '58% .1 145',
			grades: '65% .14 85',
			calendar: '50% .13 15',
			classes: '48% .08 45',
			config: '45% .03 250',
			todos: '70% .09 210'
		},
		accentAlphas: SOFT_ALPHAS
	},
	retrowave: {
		surfaces: {
			'--color-base-100': '18% .04 280',
			'--color-base-200': '22% .04 280',
			'--color-base-300': '26% .04 280',
			'--color-base-400': '32% .06 280',
			'--color-content': '95% .02 280'
		},
		families: {
			primary: '72% .2 250',
			schedule: '75% .18 200',
			grades: '85% .2 120',
			calendar: '65% .22 300',
			classes: '75% .2 20',
			config: '50% .1 280',
			todos: '85% .18 90'
		},
		accentAlphas: STANDARD_ALPHAS
	},
	forest: {
		surfaces: {
			'--color-base-100': '22% .02 150',
			'--color-base-200': '26% .02 150',
			'--color-base-300': '30% .02 150',
			'--color-base-400': '36% .03 150',
			'--color-content': '92% .03 120'
		},
		families: {
			primary: '72% .11 150',
			schedule: '65% .08 180',
			grades: '82% .14 85',
			calendar: '60% .12 35',
			classes: '55% .08 120',
			config: '45% .04 160',
			todos: '78% .13 60'
		},
		accentAlphas: STANDARD_ALPHAS
	},
	dracula: {
		surfaces: {
			'--color-base-100': '23% .03 272',
			'--color-base-200': '28% .03 272',
			'--color-base-300': '33% .03 272',
			'--color-base-400': '40% .04 272',
			'--color-content': '95% .01 272'
		},
		families: {
			primary: '78% .13 285',
			schedule: '88% .1 200',
			grades: '85% .18 145',
			calendar: '80% .15 350',
			classes: '82% .16 70',
			config: '65% .05 272',
			todos: '85% .15 95'
		},
		accentAlphas: STANDARD_ALPHAS
	},
	sakura: {
		surfaces: {
			'--color-base-100': '97% .01 350',
			'--color-base-200': '94% .02 350',
			'--color-base-300': '90% .03 350',
			'--color-base-400': '85% .04 350',
			'--color-content': '35% .05 350'
		},
		families: {
			primary: '75% .12 350',
			schedule: '70% .1 300',
			grades: '80% .11 150',
			calendar: '65% .15 15',
			classes: '72% .1 50',
			config: '55% .03 350',
			todos: '78% .11 85'
		},
		accentAlphas: STANDARD_ALPHAS
	}
};

/** Every token a theme's rule sets, in a fixed order: surfaces, then each family's four levels. */
export function themeTokens(theme: ThemeId): [string, string][] {
	const colours = THEME_COLOURS[theme];
	const tokens: [string, string][] = SURFACE_TOKENS.map((name) => [
		name,
		`oklch(${colours.surfaces[name]})`
	]);
	for (const family of FAMILIES) {
		const solid = colours.families[family];
		if (solid === undefined) continue;
		const alphas = (STATE_FAMILIES as readonly string[]).includes(family)
			? STANDARD_ALPHAS
			: colours.accentAlphas;
		tokens.push([`--color-${family}-100`, `oklch(${solid})`]);
		alphas.forEach((alpha, i) => {
			tokens.push([`--color-${family}-${200 + 100 * i}`, `oklch(${solid} / ${alpha})`]);
		});
	}
	return tokens;
}

/** The theme rules: light's values on the bare root element, every other theme as a root class. */
export function themeStyleSheet(): string {
	return (Object.keys(THEME_COLOURS) as ThemeId[])
		.map((theme) => {
			const selector = theme === 'light' ? ':root' : `:root.${theme}`;
			const body = themeTokens(theme)
				.map(([name, value]) => `${name}:${value};`)
				.join('');
			return `${selector}{${body}}`;
		})
		.join('\n');
}
