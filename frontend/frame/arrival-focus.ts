// Where focus goes once a navigation has drawn the next section. The router would give it to the
// page's body, as a fresh page load does; in this WebKit focusing the body restyles, lays out and
// paints the whole window once more, which on a large store made every visit pay for two. The
// section that arrives takes the focus instead, which costs nothing of the kind; Tab then goes on
// from the section's start. A link to a place inside a section (a fragment) is left to the router,
// which starts the tab order at that place.
import type { Attachment } from 'svelte/attachments';

export class ArrivalFocus {
	private expected = false;

	/** A navigation to `to` has begun (none at the first load, which keeps the body's focus). */
	navigating(to: URL | undefined): void {
		this.expected = to !== undefined && to.hash === '';
	}

	/** The navigation has ended, drawn or not. */
	settled(): void {
		this.expected = false;
	}

	/**
	 * For the section's element: it takes the focus as it is drawn by a navigation, unless
	 * something inside the page took it already.
	 */
	readonly take: Attachment<HTMLElement> = (element) => {
		if (!this.expected) return;
		this.expected = false;
		const active = element.ownerDocument.activeElement;
		if (active === null || active === element.ownerDocument.body) element.focus({ preventScroll: true });
	};
}
