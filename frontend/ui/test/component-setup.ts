// Set-up of every component test. happy-dom rejects an animation's `finished` promise when the
// animation is cancelled, as browsers do, but Svelte's transitions never read it; keep the
// rejection from surfacing as an unhandled error.
const animate = Element.prototype.animate;
Element.prototype.animate = function (this: Element, ...args: Parameters<typeof animate>) {
	const animation = animate.apply(this, args);
	animation.finished.catch(() => {});
	return animation;
};
