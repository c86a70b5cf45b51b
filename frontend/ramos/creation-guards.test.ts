import { describe, expect, it, vi } from 'vitest';
import { NewCourseDraft } from './new-course-sheet.svelte';
import { COLORS } from './palette';
import { renamedTo } from './semester-names';
import { singleFlight } from './single-flight';

describe('singleFlight', () => {
	it('a call while one runs joins it; a later call runs again', async () => {
		let release!: () => void;
		const action = vi.fn(() => new Promise<void>((resolve) => (release = resolve)));
		const run = singleFlight(action);
		const first = run();
		const second = run();
		expect(second).toBe(first);
		release();
		await first;
		expect(action).toHaveBeenCalledTimes(1);
		const third = run();
		release();
		await third;
		expect(action).toHaveBeenCalledTimes(2);
	});

	it('a failed run does not block the next', async () => {
		const run = singleFlight(vi.fn().mockRejectedValueOnce(new Error('x')).mockResolvedValueOnce(undefined));
		await expect(run()).rejects.toThrow('x');
		await expect(run()).resolves.toBeUndefined();
	});
});

describe('renamedTo', () => {
	it.each([
		['  2026-2 ', '2026-1', '2026-2'],
		['2026-1', '2026-1', null],
		[' 2026-1 ', '2026-1', null],
		['   ', '2026-1', null],
		['', '2026-1', null]
	])('%j over %j → %j', (text, current, name) => {
		expect(renamedTo(text, current)).toBe(name);
	});
});

describe('NewCourseDraft', () => {
	it('opens empty with the drawn colour chosen', () => {
		const draft = new NewCourseDraft();
		draft.name = 'viejo';
		draft.start(COLORS[4]);
		expect([draft.open, draft.name, draft.color]).toEqual([true, '', COLORS[4]]);
	});

	it.each([
		['blank name', '   ', 0, true],
		['named', '  Redes ', 1, false]
	])('%s: creates %#', (_name, text, count, stillOpen) => {
		const draft = new NewCourseDraft();
		const add = vi.fn();
		draft.start(COLORS[0]);
		draft.name = text;
		draft.create(add);
		expect(add).toHaveBeenCalledTimes(count);
		if (count) expect(add).toHaveBeenCalledWith({ name: 'Redes', color: COLORS[0] });
		expect(draft.open).toBe(stillOpen);
	});

	it('Enter twice in one opening creates one course; the next opening may create again', () => {
		const draft = new NewCourseDraft();
		const add = vi.fn();
		draft.start();
		draft.name = 'Redes';
		draft.create(add);
		draft.create(add);
		expect(add).toHaveBeenCalledTimes(1);
		draft.start();
		draft.name = 'Bases de Datos';
		draft.create(add);
		expect(add).toHaveBeenCalledTimes(2);
	});

	it('closing creates nothing', () => {
		const draft = new NewCourseDraft();
		const add = vi.fn();
		draft.start();
		draft.name = 'Redes';
		draft.close();
		draft.create(add);
		expect(add).not.toHaveBeenCalled();
	});
});
