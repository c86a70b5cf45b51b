// WebKit keeps an animation alive for as long as it has a timeline, and with it the closures of
// its event handlers. Svelte's transitions run a placeholder animation for their delay and leave
// its finish handler set after cancelling it; that handler holds the transitioned element, so
// every section visit and every dialog kept its whole tree until the page closed. A cancelled
// animation shows nothing, so it is let go of its handlers and its timeline.

type Animate = (this: Element, ...args: Parameters<Element['animate']>) => Animation;

export function releaseCancelledAnimations(target: { animate: Animate } = Element.prototype): void {
	const animate = target.animate;
	target.animate = function (...args) {
		const animation = animate.apply(this, args);
		animation.addEventListener(
			'cancel',
			() => {
				animation.onfinish = null;
				animation.oncancel = null;
				animation.onremove = null;
				animation.timeline = null;
			},
			{ once: true }
		);
		return animation;
	};
}
