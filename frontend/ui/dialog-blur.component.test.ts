// What lies under an open dialog is blurred by a filter on it (the page, and a dialog under a
// dialog), one step per blurring dialog above it, and its scrollers and loops are held still meanwhile.
import { cleanup, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import DialogStackHost from './test/DialogStackHost.svelte';

afterEach(() => cleanup());

const page = () => document.querySelector<HTMLElement>('.kit-dialog-page')!;
const dialogNamed = (name: string) => screen.getAllByRole('dialog').find((d) => d.textContent?.includes(name));
/** How many blurs an element is under: 0 when it is not blurred. */
function blurs(element: HTMLElement | undefined): number {
	return Number(element?.getAttribute('data-dialog-blurred') ?? 0);
}
// The page's scroller overflows; happy-dom lays nothing out.
function overflowing(element: HTMLElement) {
	Object.defineProperty(element, 'scrollHeight', { configurable: true, value: 500 });
	Object.defineProperty(element, 'clientHeight', { configurable: true, value: 100 });
}

type Open = { drawer?: boolean; confirm?: boolean; dimOnly?: boolean };
describe('the blur under open dialogs', () => {
	it.each<[string, number, number, Open[]]>([
		['a side dialog', 1, 0, [{ drawer: true }]],
		['a confirmation over a side dialog', 2, 1, [{ drawer: true }, { drawer: true, confirm: true }]],
		['a dialog that only dims', 0, 0, [{ dimOnly: true }]],
		['a dialog that only dims over a side dialog', 1, 0, [{ drawer: true }, { drawer: true, dimOnly: true }]]
	])('%s: the page is under %i blurs, the side dialog under %i', async (_, pageBlurs, drawerBlurs, steps) => {
		const { rerender } = render(DialogStackHost, {});
		for (const step of steps) await rerender(step);
		await waitFor(() => expect(blurs(page())).toBe(pageBlurs));
		expect(blurs(dialogNamed('Notas'))).toBe(drawerBlurs);
		// The topmost dialog is never blurred.
		const top = screen.getAllByRole('dialog').at(-1)!;
		expect(blurs(top)).toBe(0);
	});

	it('lets go of everything when the dialogs close, the inner one first', async () => {
		const { rerender } = render(DialogStackHost, {});
		await rerender({ drawer: true });
		await rerender({ drawer: true, confirm: true });
		await waitFor(() => expect(blurs(dialogNamed('Notas'))).toBe(1));
		await rerender({ drawer: true, confirm: false });
		await waitFor(() => expect(blurs(page())).toBe(1));
		expect(blurs(dialogNamed('Notas'))).toBe(0);
		await rerender({ drawer: false });
		await waitFor(() => expect(blurs(page())).toBe(0));
		expect(document.querySelectorAll('[data-dialog-blurred], [data-dialog-held]')).toHaveLength(0);
	});

	it('holds the overflowing scrollers of what it blurs, and only those, until it is sharp again', async () => {
		const { rerender } = render(DialogStackHost, {});
		const list = screen.getByTestId('list');
		overflowing(list);
		await rerender({ drawer: true });
		await waitFor(() => expect(list.hasAttribute('data-dialog-held')).toBe(true));
		expect(screen.getByText('Recortado').hasAttribute('data-dialog-held')).toBe(false);
		// The open dialog's own scroller keeps scrolling.
		const body = screen.getByTestId('drawer-body');
		expect(body.hasAttribute('data-dialog-held')).toBe(false);
		await rerender({ drawer: false });
		await waitFor(() => expect(list.hasAttribute('data-dialog-held')).toBe(false));
	});

	it('lets the looping animations of what it blurs, there or starting meanwhile, end their round and wait, and loops them again once it is sharp', async () => {
		// happy-dom runs no animations: the page answers two, as WebKit would.
		const animation = (iterations: number, currentIteration: number | null) => {
			let timing = { iterations };
			return {
				effect: {
					getTiming: () => timing,
					getComputedTiming: () => ({ currentIteration }),
					updateTiming: (change: { iterations: number }) => (timing = { ...timing, ...change })
				}
			};
		};
		const pulse = animation(Infinity, 41);
		const slideIn = animation(1, 0);
		const { rerender } = render(DialogStackHost, {});
		Object.defineProperty(page(), 'getAnimations', { configurable: true, value: () => [pulse, slideIn] });
		await rerender({ drawer: true });
		await waitFor(() => expect(blurs(page())).toBe(1));
		expect(pulse.effect.getTiming().iterations).toBe(42);
		expect(slideIn.effect.getTiming().iterations).toBe(1);
		// A spinner that starts under the blur.
		const spinner = animation(Infinity, 0);
		const list = screen.getByTestId('list');
		Object.defineProperty(list, 'getAnimations', { configurable: true, value: () => [spinner] });
		list.dispatchEvent(new Event('animationstart', { bubbles: true }));
		expect(spinner.effect.getTiming().iterations).toBe(1);
		await rerender({ drawer: false });
		await waitFor(() => expect(blurs(page())).toBe(0));
		expect(pulse.effect.getTiming().iterations).toBe(Infinity);
		expect(spinner.effect.getTiming().iterations).toBe(Infinity);
		expect(slideIn.effect.getTiming().iterations).toBe(1);
		// Sharp again, a new start is left alone.
		const later = animation(Infinity, 0);
		Object.defineProperty(list, 'getAnimations', { configurable: true, value: () => [later] });
		list.dispatchEvent(new Event('animationstart', { bubbles: true }));
		expect(later.effect.getTiming().iterations).toBe(Infinity);
	});
});
