// How a number the user types is read, in every field that takes one. Students write Spanish:
// "3,5" is three and a half, as is "3.5".

export type TypedNumber = { kind: 'empty' } | { kind: 'number'; value: number } | { kind: 'invalid' };

const LEADING_NUMBER = /^[-+]?(?:\d+(?:[.,]\d*)?|[.,]\d+)(?:[eE][-+]?\d+)?/;

/**
 * A blank text is empty; any other is the number it begins with, with a decimal comma or point
 * ("4,5 puntos" is 4.5), or invalid when it begins with none or the number is too large to hold.
 */
export function readTypedNumber(text: string): TypedNumber {
	const trimmed = text.trim();
	if (trimmed === '') return { kind: 'empty' };
	const match = LEADING_NUMBER.exec(trimmed);
	const value = match ? Number(match[0].replace(',', '.')) : NaN;
	return Number.isFinite(value) ? { kind: 'number', value } : { kind: 'invalid' };
}
