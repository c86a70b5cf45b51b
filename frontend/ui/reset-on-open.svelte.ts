// A dialog's form starts afresh at each opening: from the inputs of that moment, and never again
// while it stays open, so later changes to a record or a prop do not overwrite what is being typed.
import { untrack } from 'svelte';

/** Runs `reset` before the dialog draws, each time `isOpen()` turns true; what `reset` reads does not run it again. */
export function resetOnOpen(isOpen: () => boolean, reset: () => void): void {
	let wasOpen = false;
	$effect.pre(() => {
		const open = isOpen();
		if (open && !wasOpen) untrack(reset);
		wasOpen = open;
	});
}
