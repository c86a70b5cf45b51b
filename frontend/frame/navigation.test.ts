import BookMarked from '@lucide/svelte/icons/book-marked';
import Bolt from '@lucide/svelte/icons/bolt';
import Bone from '@lucide/svelte/icons/bone';
import CalendarCheck from '@lucide/svelte/icons/calendar-check';
import CalendarDays from '@lucide/svelte/icons/calendar-days';
import GraduationCap from '@lucide/svelte/icons/graduation-cap';
import Star from '@lucide/svelte/icons/star';
import TrendingUp from '@lucide/svelte/icons/trending-up';
import { describe, expect, it } from 'vitest';
import { activeSecondaryEntry, isEntryActive, navEntries, navLayout } from './navigation';

const ids = (entries: { id: string }[]) => entries.map((e) => e.id);

describe('navigation entries', () => {
	it('lists the sections in order, dev tools only when switched on', () => {
		expect(ids(navEntries(false))).toEqual(['zelbora', 'horarios', 'notas', 'calendario', 'pendientes', 'ramos', 'config']);
		expect(ids(navEntries(true)).at(-1)).toBe('dev-tools');
	});

	it('carries the labels, colours, icons and paths of each section', () => {
		expect(navEntries(true).map((e) => [e.label, e.color, e.icon, e.path])).toEqual([
			['Zelbora', 'var(--color-primary-100)', GraduationCap, '/'],
			['Horarios', 'var(--color-schedule-100)', CalendarCheck, '/horarios/'],
			['Notas', 'var(--color-grades-100)', TrendingUp, '/notas/'],
			['Calendario', 'var(--color-calendar-100)', CalendarDays, '/calendario/'],
			['Pendientes', 'var(--color-todos-100)', Star, '/pendientes/'],
			['Ramos', 'var(--color-classes-100)', BookMarked, '/ramos/'],
			['Config', 'var(--color-config-100)', Bolt, '/configuracion/'],
			['Dev Tools', 'var(--color-config-100)', Bone, '/dev-tools/']
		]);
	});

	it('splits the entries over sidebar, footer, tab bar and sheet', () => {
		const layout = navLayout(false);
		expect(ids(layout.sidebar)).toEqual(['zelbora', 'horarios', 'notas', 'calendario', 'pendientes', 'ramos']);
		expect(layout.config.id).toBe('config');
		expect(ids(layout.tabs)).toEqual(['zelbora', 'horarios', 'notas', 'calendario']);
		expect(ids(layout.more)).toEqual(['pendientes', 'ramos', 'config']);
		expect(ids(navLayout(true).sidebar).at(-1)).toBe('dev-tools');
		expect(ids(navLayout(true).more).at(-1)).toBe('dev-tools');
	});
});

describe('active entry', () => {
	const entries = navEntries(true);
	const activeIds = (path: string) => ids(entries.filter((e) => isEntryActive(e, path)));

	it.each([
		['/', ['zelbora']],
		['/horarios/', ['horarios']],
		['/ramos/', ['ramos']],
		['/ramos/detalle/', ['ramos']],
		['/configuracion/', ['config']],
		['/configuracion/otra/', []],
		['/dev-tools/', ['dev-tools']],
		['/notas', []]
	])('on %s: %j', (path, expected) => {
		expect(activeIds(path)).toEqual(expected);
	});

	it('draws "Más" active in the colour of the active secondary entry', () => {
		expect(activeSecondaryEntry(entries, '/ramos/')?.color).toBe('var(--color-classes-100)');
		expect(activeSecondaryEntry(entries, '/pendientes/')?.id).toBe('pendientes');
		expect(activeSecondaryEntry(entries, '/notas/')).toBeUndefined();
	});
});
