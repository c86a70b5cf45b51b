import type { ThemeId } from './records';

export interface Theme {
	id: ThemeId;
	label: string;
	/** Name of the line icon (lucide). */
	icon: string;
	/** Class on the root element; empty for the base values. */
	class: string;
}

export const THEMES: readonly Theme[] = [
	{ id: 'light', label: 'Claro', icon: 'sun', class: '' },
	{ id: 'dark', label: 'Oscuro', icon: 'moon', class: 'dark' },
	{ id: 'nord', label: 'Nord', icon: 'snowflake', class: 'nord' },
	{ id: 'latte', label: 'Latte', icon: 'coffee', class: 'latte' },
	{ id: 'retrowave', label: 'Retro', icon: 'music', class: 'retrowave' },
	{ id: 'forest', label: 'Forest', icon: 'tree-pine', class: 'forest' },
	{ id: 'dracula', label: 'Dracula', icon: 'ghost', class: 'dracula' },
	{ id: 'sakura', label: 'Sakura', icon: 'flower-2', class: 'sakura' }
];
