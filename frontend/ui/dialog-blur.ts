// What lies under an open dialog is blurred by a filter on it, not by a backdrop filter on the
// backdrop. The compositor redoes a backdrop filter on every frame it draws, which on a machine
// without a GPU costs well over 100 ms a frame while anything in the dialog changes; a filter on
// content that has no layer of its own is painted once into its tiles and then only copied.
// So that the blurred content keeps no layer of its own, its scrollers stop scrolling on their
// own layer while it is blurred (they are covered by the backdrop, which takes the wheel anyway).
// Its looping animations (a running class's pulse, a spinner), those there when it is blurred and
// those that start meanwhile, end their current round and wait: each of their frames would paint
// the whole blurred content again. Pausing is not enough, as WebKit goes on painting a paused
// animation every frame.

export interface DialogLayerEntry {
	/** false: what lies under this dialog is dimmed by its backdrop but stays sharp. */
	blurs: boolean;
	/** The dialog's element, blurred in turn while a dialog that blurs is open above it. */
	content: () => HTMLElement | null | undefined;
}

let page: HTMLElement | null = null;
const layers: DialogLayerEntry[] = [];
interface Held {
	scrollers: HTMLElement[];
	loops: Animation[];
	onAnimationStart: (event: AnimationEvent) => void;
}
const blurred = new Map<HTMLElement, Held>();

/** The element every dialog lies over; answers the function that lets go of it. */
export function setDialogPage(element: HTMLElement): () => void {
	page = element;
	update();
	return () => {
		if (page !== element) return;
		page = null;
		update();
	};
}

/** A dialog opened above the others; answers the function to call when it closes. */
export function openDialogLayer(entry: DialogLayerEntry): () => void {
	layers.push(entry);
	update();
	return () => {
		const at = layers.indexOf(entry);
		if (at === -1) return;
		layers.splice(at, 1);
		update();
	};
}

function update() {
	const wanted = new Map<HTMLElement, number>();
	let above = 0;
	for (let i = layers.length - 1; i >= 0; i--) {
		const content = layers[i].content();
		if (content && above > 0) wanted.set(content, above);
		if (layers[i].blurs) above++;
	}
	if (page && above > 0) wanted.set(page, above);
	for (const element of [...blurred.keys()]) if (!wanted.has(element)) unblur(element);
	for (const [element, count] of wanted) blur(element, count);
}

function blur(element: HTMLElement, count: number) {
	// The count, not a style: the dialogs' own style attributes are rewritten as they update.
	element.setAttribute('data-dialog-blurred', String(count));
	if (blurred.has(element)) return;
	const scrollers = [element, ...element.querySelectorAll<HTMLElement>('*')].filter(scrollsOnItsOwn);
	for (const scroller of scrollers) scroller.setAttribute('data-dialog-held', '');
	const loops: Animation[] = [];
	holdLoops(element.getAnimations({ subtree: true }), loops);
	const onAnimationStart = (event: AnimationEvent) => {
		if (event.target instanceof Element) holdLoops(event.target.getAnimations(), loops);
	};
	element.addEventListener('animationstart', onAnimationStart);
	blurred.set(element, { scrollers, loops, onAnimationStart });
}

/** Lets each looping animation end the round under way, as it would have, and adds it to `held`. */
function holdLoops(animations: Animation[], held: Animation[]) {
	for (const animation of animations) {
		if (held.includes(animation) || animation.effect?.getTiming().iterations !== Infinity) continue;
		animation.effect.updateTiming({ iterations: (animation.effect.getComputedTiming().currentIteration ?? 0) + 1 });
		held.push(animation);
	}
}

function unblur(element: HTMLElement) {
	const held = blurred.get(element);
	if (!held) return;
	blurred.delete(element);
	element.removeAttribute('data-dialog-blurred');
	for (const scroller of held.scrollers) scroller.removeAttribute('data-dialog-held');
	element.removeEventListener('animationstart', held.onAnimationStart);
	for (const loop of held.loops) loop.effect?.updateTiming({ iterations: Infinity });
}

function scrollsOnItsOwn(element: HTMLElement): boolean {
	const { overflowX, overflowY } = getComputedStyle(element);
	const scrolls = (overflow: string) => overflow === 'auto' || overflow === 'scroll';
	return (
		(scrolls(overflowY) && element.scrollHeight > element.clientHeight) ||
		(scrolls(overflowX) && element.scrollWidth > element.clientWidth)
	);
}
