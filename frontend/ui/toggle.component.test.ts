import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import Toggle from './Toggle.svelte';
import { textSnippet } from './test/snippet';

// Two colours of a theme, so the states' colours resolve.
document.documentElement.style.setProperty('--color-primary-100', 'rgb(99, 102, 241)');
document.documentElement.style.setProperty('--color-base-300', 'rgb(226, 232, 240)');
document.documentElement.style.setProperty('--color-base-400', 'rgb(203, 213, 225)');

afterEach(() => cleanup());

/** What a user sees of a toggle: its own colours and those of its switch, when it draws one. */
function look(button: HTMLElement): string {
	const parts = [button, ...button.querySelectorAll<HTMLElement>('.track, .knob')].map((element) => {
		const style = getComputedStyle(element);
		return [style.backgroundColor, style.borderColor, style.color, style.translate].join(' ');
	});
	return parts.join(' | ');
}

describe('Toggle', () => {
	it.each([
		['its own switch', undefined],
		['a face drawn by the caller', textSnippet('Ubicación')]
	])('with %s looks different on and off', (_name, children) => {
		render(Toggle, { pressed: true, label: 'Ubicación', children });
		render(Toggle, { pressed: false, label: 'Ubicación', children });
		const [on, off] = screen.getAllByRole('button', { name: 'Ubicación' });
		expect([on, off].map((button) => button.getAttribute('aria-pressed'))).toEqual(['true', 'false']);
		expect(look(on)).not.toBe(look(off));
	});

	it('turns on and off when clicked', async () => {
		render(Toggle, { pressed: false, label: 'Descripción', children: textSnippet('Descripción') });
		const button = screen.getByRole('button', { name: 'Descripción' });
		await fireEvent.click(button);
		expect(button.getAttribute('aria-pressed')).toBe('true');
		await fireEvent.click(button);
		expect(button.getAttribute('aria-pressed')).toBe('false');
	});
});
