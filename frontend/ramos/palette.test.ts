import { describe, expect, it } from 'vitest';
import { COLORS, getRandomColor } from './palette';

describe('COLORS', () => {
	it('holds 18 distinct lower-case hex colours', () => {
		expect(COLORS).toHaveLength(18);
		expect(new Set(COLORS).size).toBe(18);
		for (const color of COLORS) expect(color).toMatch(/^#[0-9a-f]{6}$/);
	});
});

describe('getRandomColor', () => {
	it.each([
		[0, '#ef4444'],
		[0.5, '#0ea5e9'],
		[0.999999, '#64748b']
	])('random %s picks %s', (value, color) => {
		expect(getRandomColor(() => value)).toBe(color);
	});

	it('draws only palette members, and every one of them', () => {
		const seen = new Set(Array.from({ length: 2000 }, () => getRandomColor()));
		expect([...seen].filter((color) => !(COLORS as readonly string[]).includes(color))).toEqual([]);
		expect(seen.size).toBe(18);
	});
});
