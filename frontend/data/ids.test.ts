import { afterEach, describe, expect, it, vi } from 'vitest';
import { newId } from './ids';

describe('newId', () => {
	afterEach(() => vi.unstubAllGlobals());

	it('gives a lower-case UUID version 4', () => {
		expect(newId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
		expect(newId()).not.toBe(newId());
	});

	it('fills the template without a platform generator', () => {
		vi.stubGlobal('crypto', {});
		for (let i = 0; i < 50; i++) {
			const id = newId();
			expect(id).toHaveLength(36);
			expect([id[8], id[13], id[18], id[23]]).toEqual(['-', '-', '-', '-']);
			expect(id[14]).toBe('4');
			expect('89ab').toContain(id[19]);
			expect(id).toBe(id.toLowerCase());
		}
	});
});
