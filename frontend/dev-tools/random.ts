// The developer tools' own source of sample values. Every draw goes through one injectable
// `random()` so tests can seed it; the word lists are short on purpose.

/** A value in [0, 1), as Math.random gives. */
export type RandomSource = () => number;

const WORDS = [
	'lorem', 'ipsum', 'dolor', 'sit', 'amet', 'consectetur', 'adipiscing', 'elit', 'sed', 'do',
	'eiusmod', 'tempor', 'incididunt', 'labore', 'dolore', 'magna', 'aliqua', 'enim', 'minim',
	'veniam', 'quis', 'nostrud', 'exercitation', 'ullamco', 'laboris', 'nisi', 'aliquip', 'commodo'
];

const JOB_AREAS = [
	'Marketing', 'Finanzas', 'Ingeniería', 'Logística', 'Diseño', 'Ventas', 'Operaciones',
	'Investigación', 'Legal', 'Recursos Humanos', 'Calidad', 'Comunicaciones'
];

const ROMAN = [
	[10, 'X'], [9, 'IX'], [5, 'V'], [4, 'IV'], [1, 'I']
] as const;

export class Sampler {
	constructor(readonly random: RandomSource = Math.random) {}

	/** A whole number from min to max, both included. */
	int(min: number, max: number): number {
		return min + Math.floor(this.random() * (max - min + 1));
	}

	/** True with the given probability. */
	chance(probability: number): boolean {
		return this.random() < probability;
	}

	pick<T>(items: readonly T[]): T {
		return items[Math.floor(this.random() * items.length)];
	}

	/** `count` distinct items, in the list's order. */
	distinct<T>(items: readonly T[], count: number): T[] {
		const left = [...items];
		const chosen = new Set<T>();
		while (chosen.size < count && left.length > 0) chosen.add(left.splice(Math.floor(this.random() * left.length), 1)[0]);
		return items.filter((item) => chosen.has(item));
	}

	capitals(count: number): string {
		return Array.from({ length: count }, () => String.fromCharCode(65 + this.int(0, 25))).join('');
	}

	roman(value: number): string {
		let rest = value;
		let text = '';
		for (const [amount, numeral] of ROMAN) {
			while (rest >= amount) {
				text += numeral;
				rest -= amount;
			}
		}
		return text;
	}

	words(count: number): string {
		return Array.from({ length: count }, () => this.pick(WORDS)).join(' ');
	}

	/** A placeholder sentence of min to max words, capitalised, with a full stop. */
	sentence(min: number, max: number): string {
		const text = this.words(this.int(min, max));
		return `${text[0].toUpperCase()}${text.slice(1)}.`;
	}

	paragraph(): string {
		return Array.from({ length: this.int(3, 5) }, () => this.sentence(5, 10)).join(' ');
	}

	jobArea(): string {
		return this.pick(JOB_AREAS);
	}

	/** An instant between the two, as milliseconds. */
	between(startMs: number, endMs: number): number {
		return startMs + Math.floor(this.random() * (endMs - startMs));
	}
}
