import { cleanup, render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';

vi.mock('$data', async () => ({
	simulatedClock: { enabled: false, date: null },
	safeColor: (await import('../data/record-shape')).safeColor
}));
vi.mock('./public-settings', () => ({ SHOW_DEV_TOOLS: false }));
import Sidebar from './Sidebar.svelte';
import { navLayout } from './navigation';
import { courseDrawer } from '../ramos/course-drawer.svelte';

afterEach(() => {
	courseDrawer.close();
	cleanup();
});

test("the course row shown in the drawer carries the active mark in the course's colour", () => {
	const { sidebar, config } = navLayout(false);
	const { container } = render(Sidebar, {
		entries: sidebar,
		config,
		courses: [
			['c1', { name: 'Cálculo', color: '#3b82f6' }],
			['c2', { name: 'Física', color: '#ef4444' }]
		],
		path: '/',
		collapsed: false,
		onToggle: () => {},
		onNavigate: () => {}
	});
	const marks = () =>
		[...container.querySelectorAll<HTMLElement>('.course')].map((row) => row.querySelector<HTMLElement>('.mark')?.style.background ?? null);
	expect(marks()).toEqual([null, null]);
	courseDrawer.open('c2');
	flushSync();
	expect(marks()).toEqual([null, '#ef4444']);
	courseDrawer.close();
	flushSync();
	expect(marks()).toEqual([null, null]);
});
