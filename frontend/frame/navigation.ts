// The section navigation shared by the sidebar, the bottom tab bar and the "Más secciones" sheet.
import { SECTIONS, type Section, type SectionIcon } from './sections';

export interface NavEntry {
	id: string;
	label: string;
	color: string;
	icon: SectionIcon;
	path: string;
	group: Section['group'];
}

function navEntry(section: Section): NavEntry {
	const { id, label, icon, path, group } = section;
	return { id, label, color: `var(--color-${section.family}-100)`, icon, path, group };
}

/** The entries in table order; the developer-tools entry only when the developer tools are switched on. */
export function navEntries(showDevTools: boolean): NavEntry[] {
	return SECTIONS.filter((section) => showDevTools || !section.devTools).map(navEntry);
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
	/** Sidebar body: every entry but the one in the sidebar's footer. */
	sidebar: NavEntry[];
	config: NavEntry;
	/** Bottom tab bar, followed there by "Más". */
	tabs: NavEntry[];
	/** Tiles of the "Más secciones" sheet. */
	more: NavEntry[];
}

const FOOTER_ID = SECTIONS.find((section) => section.sidebarFooter)!.id;

export function navLayout(showDevTools: boolean): NavLayout {
	const entries = navEntries(showDevTools);
	return {
		sidebar: entries.filter((entry) => entry.id !== FOOTER_ID),
		config: entries.find((entry) => entry.id === FOOTER_ID)!,
		tabs: entries.filter((entry) => entry.group === 'primary'),
		more: entries.filter((entry) => entry.group === 'secondary')
	};
}
