import { describe, expect, it } from 'vitest';
import Ellipsis from '@lucide/svelte/icons/ellipsis';
import Presentation from '@lucide/svelte/icons/presentation';
import { EVENT_CATEGORIES, categoryIcon, categoryLabels } from './categories';

describe('event categories', () => {
	it('lists the ten codes and labels in order', () => {
		expect(EVENT_CATEGORIES.map((c) => [c.value, c.label])).toEqual([
			['exam', 'Examen'],
			['urgent', 'Urgente'],
			['book', 'Libro'],
			['lab', 'Lab'],
			['assist', 'Asistencia'],
			['taller', 'Taller'],
			['event', 'Evento'],
			['entrega', 'Entrega'],
			['viaje', 'Viaje'],
			['other', 'Otro']
		]);
	});

	it.each([
		['exam', Presentation],
		['other', Ellipsis],
		['clase', Ellipsis],
		['constructor', Ellipsis],
		[undefined, Ellipsis]
	])('draws %s with its icon or the fallback', (code, icon) => {
		expect(categoryIcon(code)).toBe(icon);
	});

	it('has no label for an unknown code', () => {
		expect(categoryLabels['clase']).toBeUndefined();
	});
});
