import { describe, expect, it } from 'vitest';
import { releaseCancelledAnimations } from './cancelled-animations';

// The part of an Animation this concerns: its handlers, its timeline and its events.
class FakeAnimation extends EventTarget {
	onfinish: (() => void) | null = null;
	oncancel: (() => void) | null = null;
	onremove: (() => void) | null = null;
	timeline: object | null = {};
}

function patchedElement() {
	const created: FakeAnimation[] = [];
	const target = {
		animate(this: Element, ..._args: Parameters<Element['animate']>) {
			const animation = new FakeAnimation();
			created.push(animation);
			return animation as unknown as Animation;
		}
	};
	releaseCancelledAnimations(target);
	const element = { tagName: 'DIV' } as unknown as Element;
	return { animate: () => target.animate.call(element, [], {}) as unknown as FakeAnimation, created };
}

describe('releaseCancelledAnimations', () => {
	it('drops the handlers and the timeline of an animation once it is cancelled', () => {
		const { animate } = patchedElement();
		const animation = animate();
		// As a transition's placeholder does: its finish handler holds the element and stays set.
		animation.onfinish = () => {};
		animation.oncancel = () => {};
		animation.onremove = () => {};
		animation.dispatchEvent(new Event('cancel'));
		expect(animation).toMatchObject({ onfinish: null, oncancel: null, onremove: null, timeline: null });
	});

	it('leaves a finished animation as it is, for it still shows its end state', () => {
		const { animate } = patchedElement();
		const animation = animate();
		const onfinish = () => {};
		animation.onfinish = onfinish;
		animation.dispatchEvent(new Event('finish'));
		expect(animation.onfinish).toBe(onfinish);
		expect(animation.timeline).not.toBeNull();
	});

	it('hands back the animation the element made', () => {
		const { animate, created } = patchedElement();
		expect(animate()).toBe(created[0]);
	});
});
