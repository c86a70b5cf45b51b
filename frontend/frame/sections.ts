// The sections of the program, one row each. The navigation, the framed routes and the
// section icons all come from this table; a new section adds its row here, its folder
// and a route file that mounts its page.
import type { Component } from 'svelte';
import BookMarked from '@lucide/svelte/icons/book-marked';
import Bolt from '@lucide/svelte/icons/bolt';
import Bone from '@lucide/svelte/icons/bone';
import CalendarCheck from '@lucide/svelte/icons/calendar-check';
import CalendarDays from '@lucide/svelte/icons/calendar-days';
import GraduationCap from '@lucide/svelte/icons/graduation-cap';
import Star from '@lucide/svelte/icons/star';
import TrendingUp from '@lucide/svelte/icons/trending-up';
import type { ACCENT_FAMILIES } from '../ui/theme-tokens';

export type SectionIcon = Component<{ size?: number; color?: string; 'aria-hidden'?: 'true' }>;

export interface Section {
	id: string;
	label: string;
	/** Route path, with its trailing "/". */
	path: string;
	/** Colour family of the section; its solid colour marks and fills the entry. */
	family: (typeof ACCENT_FAMILIES)[number];
	icon: SectionIcon;
	/** primary: sidebar and tab bar; secondary: sidebar and the "Más secciones" sheet. */
	group: 'primary' | 'secondary';
	/** The config entry sits in the sidebar's footer instead of its list. */
	sidebarFooter?: true;
	/** Listed only when the developer tools are switched on; its route exists either way. */
	devTools?: true;
}

export const SECTIONS: readonly Section[] = [
	{ id: 'zelbora', label: 'Zelbora', path: '/', family: 'primary', icon: GraduationCap, group: 'primary' },
	{ id: 'horarios', label: 'Horarios', path: '/horarios/', family: 'schedule', icon: CalendarCheck, group: 'primary' },
	{ id: 'notas', label: 'Notas', path: '/notas/', family: 'grades', icon: TrendingUp, group: 'primary' },
	{ id: 'calendario', label: 'Calendario', path: '/calendario/', family: 'calendar', icon: CalendarDays, group: 'primary' },
	{ id: 'pendientes', label: 'Pendientes', path: '/pendientes/', family: 'todos', icon: Star, group: 'secondary' },
	{ id: 'ramos', label: 'Ramos', path: '/ramos/', family: 'classes', icon: BookMarked, group: 'secondary' },
	{ id: 'config', label: 'Config', path: '/configuracion/', family: 'config', icon: Bolt, group: 'secondary', sidebarFooter: true },
	{ id: 'dev-tools', label: 'Dev Tools', path: '/dev-tools/', family: 'config', icon: Bone, group: 'secondary', devTools: true }
];
