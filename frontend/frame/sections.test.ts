import { describe, expect, it } from 'vitest';
import { navLayout } from './navigation';
import { isFramedRoute } from './routes';
import { SECTIONS } from './sections';

type Place = 'list' | 'footer';

// Per section: where the navigation shows it (with and without the developer tools), its colour
// and the router id of its framed route.
const DERIVED: [id: string, color: string, sidebar: Place | null, tabBar: boolean, more: boolean, devToolsOnly: boolean, routeId: string][] = [
	['zelbora', 'var(--color-primary-100)', 'list', true, false, false, '/'],
	['horarios', 'var(--color-schedule-100)', 'list', true, false, false, '/horarios'],
	['notas', 'var(--color-grades-100)', 'list', true, false, false, '/notas'],
	['calendario', 'var(--color-calendar-100)', 'list', true, false, false, '/calendario'],
	['pendientes', 'var(--color-todos-100)', 'list', false, true, false, '/pendientes'],
	['ramos', 'var(--color-classes-100)', 'list', false, true, false, '/ramos'],
	['config', 'var(--color-config-100)', 'footer', false, true, false, '/configuracion'],
	['dev-tools', 'var(--color-config-100)', 'list', false, true, true, '/dev-tools']
];

describe('what the section table derives', () => {
	it('has one row per section, in navigation order', () => {
		expect(SECTIONS.map((s) => s.id)).toEqual(DERIVED.map(([id]) => id));
	});

	it.each(DERIVED)('%s: colour %s, sidebar %s, tab bar %s, sheet %s, dev tools only %s, route %s', (id, color, sidebar, tabBar, more, devToolsOnly, routeId) => {
		for (const showDevTools of [false, true]) {
			const layout = navLayout(showDevTools);
			const shown = showDevTools || !devToolsOnly;
			const entry = [...layout.sidebar, layout.config].find((e) => e.id === id);
			expect(entry?.color).toBe(shown ? color : undefined);
			expect(layout.sidebar.some((e) => e.id === id)).toBe(shown && sidebar === 'list');
			expect(layout.config.id === id).toBe(shown && sidebar === 'footer');
			expect(layout.tabs.some((e) => e.id === id)).toBe(shown && tabBar);
			expect(layout.more.some((e) => e.id === id)).toBe(shown && more);
		}
		expect(isFramedRoute(routeId, false)).toBe(true);
		expect(isFramedRoute(routeId, true)).toBe(false);
	});
});
