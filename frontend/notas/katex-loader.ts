// The formula renderer is large: it is loaded, with its style sheet, only when a rules
// card first shows, and then shared by every card.
import type katex from 'katex';

export type Katex = typeof katex;

let loaded: Katex | null = null;
let loading: Promise<Katex> | null = null;

export function loadedKatex(): Katex | null {
	return loaded;
}

export function loadKatex(): Promise<Katex> {
	loading ??= Promise.all([import('katex'), import('katex/dist/katex.min.css')]).then(([module]) => {
		loaded = module.default;
		return loaded;
	});
	return loading;
}
