// The ten categories a schedule entry can carry, with their labels and icons.
import type { LucideIcon } from '@lucide/svelte';
import Presentation from '@lucide/svelte/icons/presentation';
import CircleExclamationPoint from '@lucide/svelte/icons/circle-exclamation-point';
import Book from '@lucide/svelte/icons/book';
import FlaskConical from '@lucide/svelte/icons/flask-conical';
import Users from '@lucide/svelte/icons/users';
import Wrench from '@lucide/svelte/icons/wrench';
import Clock from '@lucide/svelte/icons/clock';
import File from '@lucide/svelte/icons/file';
import Plane from '@lucide/svelte/icons/plane';
import Ellipsis from '@lucide/svelte/icons/ellipsis';

export type CategoryIcon = LucideIcon;

export interface EventCategory {
	value: string;
	label: string;
	icon: CategoryIcon;
}

export const EVENT_CATEGORIES: readonly EventCategory[] = [
	{ value: 'exam', label: 'Examen', icon: Presentation },
	{ value: 'urgent', label: 'Urgente', icon: CircleExclamationPoint },
	{ value: 'book', label: 'Libro', icon: Book },
	{ value: 'lab', label: 'Lab', icon: FlaskConical },
	{ value: 'assist', label: 'Asistencia', icon: Users },
	{ value: 'taller', label: 'Taller', icon: Wrench },
	{ value: 'event', label: 'Evento', icon: Clock },
	{ value: 'entrega', label: 'Entrega', icon: File },
	{ value: 'viaje', label: 'Viaje', icon: Plane },
	{ value: 'other', label: 'Otro', icon: Ellipsis }
];

export const categoryIcons: Readonly<Record<string, CategoryIcon>> = Object.fromEntries(
	EVENT_CATEGORIES.map((c) => [c.value, c.icon])
);

export const categoryLabels: Readonly<Record<string, string>> = Object.fromEntries(
	EVENT_CATEGORIES.map((c) => [c.value, c.label])
);

/** A category outside the table is drawn with the icon of `other`. */
export const FALLBACK_CATEGORY_ICON: CategoryIcon = Ellipsis;

export function categoryIcon(category: string | undefined): CategoryIcon {
	return category !== undefined && Object.hasOwn(categoryIcons, category)
		? categoryIcons[category]
		: FALLBACK_CATEGORY_ICON;
}
