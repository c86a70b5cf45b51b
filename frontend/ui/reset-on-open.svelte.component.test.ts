import { flushSync } from 'svelte';
import { describe, expect, it } from 'vitest';
import { resetOnOpen } from './reset-on-open.svelte';

describe('resetOnOpen', () => {
	it('resets at each opening only, whatever the reset reads', () => {
		const state = $state({ open: false, source: 'a' });
		const resets: string[] = [];
		const stop = $effect.root(() => resetOnOpen(() => state.open, () => resets.push(state.source)));
		flushSync();
		expect(resets).toEqual([]);

		state.open = true;
		flushSync();
		state.source = 'b';
		flushSync();
		expect(resets).toEqual(['a']);

		state.open = false;
		flushSync();
		state.open = true;
		flushSync();
		expect(resets).toEqual(['a', 'b']);
		stop();
	});

	it('resets when the dialog is open from the start', () => {
		const resets: number[] = [];
		const stop = $effect.root(() => resetOnOpen(() => true, () => resets.push(1)));
		flushSync();
		expect(resets).toEqual([1]);
		stop();
	});
});
