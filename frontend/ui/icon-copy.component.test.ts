import Book from '@lucide/svelte/icons/book';
import LoaderCircle from '@lucide/svelte/icons/loader-circle';
import Plane from '@lucide/svelte/icons/plane';
import { cleanup, render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import IconCopy from './IconCopy.svelte';
import { turningIconCopy } from './icon-copy';
import IconCopyHost from './test/IconCopyHost.svelte';

afterEach(cleanup);

const markup = (css: string) => document.querySelector(css)!.innerHTML.replace(/<!--.*?-->/g, '');

describe('an icon put in as a copy', () => {
	it.each([
		['book at 12 px', Book, 12],
		['plane at 16 px', Plane, 16],
		['book at 16 px after the 12 px one', Book, 16]
	])('is drawn as its component draws it: %s', (_, icon, size) => {
		render(IconCopyHost, { props: { icon, size } });
		expect(markup('[data-copy]')).toBe(markup('[data-drawn]'));
		expect(document.querySelectorAll('[data-copy] svg > path').length).toBeGreaterThan(0);
		expect(document.querySelector('[data-copy] svg')!.getAttribute('width')).toBe(String(size));
	});

	it('gives every element its own copy, which leaves with the element or a change of icon', () => {
		const first = render(IconCopyHost, { props: { icon: Book, size: 12 } });
		render(IconCopyHost, { props: { icon: Book, size: 12 } });
		const [a, b] = document.querySelectorAll('[data-copy] svg');
		expect(a).not.toBe(b);
		a.setAttribute('stroke', 'red');
		expect(b.getAttribute('stroke')).toBe('currentColor');

		first.rerender({ icon: Plane, size: 12 });
		flushSync();
		const copies = document.querySelectorAll('[data-copy]');
		expect(copies[0].querySelectorAll('svg')).toHaveLength(1);
		expect(copies[0].querySelector('svg')!.classList).toContain('lucide-plane');
		first.unmount();
		expect(document.querySelectorAll('[data-copy] svg')).toHaveLength(1);
	});
});

describe('a turning icon copy', () => {
	it('turns the whole drawing about its middle, once a second, in a copy of its own that leaves with the element', () => {
		const [a, b] = [document.createElement('span'), document.createElement('span')];
		const remove = turningIconCopy(LoaderCircle, 14)(a) as () => void;
		turningIconCopy(LoaderCircle, 14)(b);
		const svg = a.querySelector('svg')!;
		expect([svg.getAttribute('width'), svg.getAttribute('viewBox')]).toEqual(['14', '0 0 24 24']);
		expect([...svg.children].map((child) => child.tagName)).toEqual(['g']);
		const turn = svg.querySelector('g > animateTransform')!;
		expect(['type', 'from', 'to', 'dur', 'repeatCount'].map((name) => turn.getAttribute(name))).toEqual(['rotate', '0 12 12', '360 12 12', '1s', 'indefinite']);
		expect(svg.querySelectorAll('g > path').length).toBeGreaterThan(0);
		expect(b.querySelector('svg')).not.toBe(svg);
		remove();
		expect(a.children).toHaveLength(0);
	});
});

describe('the icon copy component', () => {
	it('lays its icon out in its own place and strokes it in the colour given', () => {
		render(IconCopy, { props: { icon: Plane, size: 18, color: '#ef4444' } });
		const holder = document.querySelector<HTMLElement>('.icon-copy')!;
		expect(getComputedStyle(holder).display).toBe('contents');
		expect(holder.style.color).toBe('#ef4444');
		const svg = holder.querySelector('svg')!;
		expect([svg.getAttribute('width'), svg.getAttribute('stroke'), svg.getAttribute('aria-hidden')]).toEqual(['18', 'currentColor', 'true']);
	});
});
