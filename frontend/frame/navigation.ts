// The section navigation shared by the sidebar, the bottom tab bar and the "Más secciones" sheet.

export type NavIcon =
	| 'graduation-cap'
	| 'calendar-check'
	| 'trending-up'
	| 'calendar-days'
	| 'star'
	| 'book-marked'
	| 'bolt'
	| 'bone';

export interface NavEntry {
	id: string;
	label: string;
	color: string;
	icon: NavIcon;
	path: string;
	group: 'primary' | 'secondary';
}

const ALL_ENTRIES: readonly NavEntry[] = [
	{ id: 'zelbora', label: 'Zelbora', color: 'var(--color-primary-100)', icon: 'graduation-cap', path: '/', group: 'primary' },
	{ id: 'horarios', label: 'Horarios', color: 'var(--color-schedule-100)', icon: 'calendar-check', path: '/horarios/', group: 'primary' },
	{ id: 'notas', label: 'Notas', color: 'var(--color-grades-100)', icon: 'trending-up', path: '/notas/', group: 'primary' },
	{ id: 'calendario', label: 'Calendario', color: 'var(--color-calendar-100)', icon: 'calendar-days', path: '/calendario/', group: 'primary' },
	{ id: 'pendientes', label: 'Pendientes', color: 'var(--color-todos-100)', icon: 'star', path: '/pendientes/', group: 'secondary' },
	{ id: 'ramos', label: 'Ramos', color: 'var(--color-classes-100)', icon: 'book-marked', path: '/ramos/', group: 'secondary' },
	{ id: 'config', label: 'Config', color: 'var(--color-config-100)', icon: 'bolt', path: '/configuracion/', group: 'secondary' },
	{ id: 'dev-tools', label: 'Dev Tools', color: 'var(--color-config-100)', icon: 'bone', path: '/dev-tools/', group: 'secondary' }
];

/** The entries in table order; "Dev Tools" only when the developer tools are switched on. */
export function navEntries(showDevTools: boolean): NavEntry[] {
	return ALL_ENTRIES.filter((entry) => showDevTools || entry.id !== 'dev-tools');
}

export function isEntryActive(entry: NavEntry, path: string): boolean {
	if (path === entry.path) return true;
	return entry.id === 'ramos' && path.startsWith(entry.path);
}

/** The secondary entry the path makes active: the tab bar draws "Más" active in its colour. */
export function activeSecondaryEntry(entries: NavEntry[], path: string): NavEntry | undefined {
	return entries.find((entry) => entry.group === 'secondary' && isEntryActive(entry, path));
}

export interface NavLayout {
	/** Sidebar body: every entry but the config entry, which sits in the sidebar's footer. */
	sidebar: NavEntry[];
	config: NavEntry;
	/** Bottom tab bar, followed there by "Más". */
	tabs: NavEntry[];
	/** Tiles of the "Más secciones" sheet. */
	more: NavEntry[];
}

export function navLayout(showDevTools: boolean): NavLayout {
	const entries = navEntries(showDevTools);
	return {
		sidebar: entries.filter((entry) => entry.id !== 'config'),
		config: entries.find((entry) => entry.id === 'config')!,
		tabs: entries.filter((entry) => entry.group === 'primary'),
		more: entries.filter((entry) => entry.group === 'secondary')
	};
}
