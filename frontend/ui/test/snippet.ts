// Snippets for mounting kit components in component tests.
import { createRawSnippet, type Snippet } from 'svelte';

export function textSnippet(text: string): Snippet {
	return createRawSnippet(() => ({ render: () => `<p>${text}</p>` }));
}
