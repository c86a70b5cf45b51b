import { cleanup, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));

import { dataRoot } from '$data';
import CourseList from './CourseList.svelte';

beforeEach(() => dataRoot.ramos.fromSerial([]));
afterEach(() => {
	cleanup();
	dataRoot.activeId = '';
});

describe('CourseList without courses', () => {
	it('with a semester active, points to the field below it', () => {
		dataRoot.activeId = 's1';
		const { container } = render(CourseList, { onRequestAdd: () => {} });
		const texts = [...container.querySelectorAll('.empty p')].map((p) => p.textContent);
		expect(texts).toEqual(['No hay ramos registrados.', 'Escribe el nombre abajo para agregar tu primer ramo.']);
		expect(screen.queryAllByRole('textbox').length + screen.queryAllByRole('button', { name: 'Agregar Ramo' }).length).toBe(1);
	});

	it('with none active, says nothing of a field and offers none', () => {
		const { container } = render(CourseList, { onRequestAdd: () => {} });
		expect(container.textContent).not.toContain('Escribe el nombre abajo');
		expect(container.querySelector('.empty')).toBeNull();
		expect(screen.queryAllByRole('textbox')).toEqual([]);
		expect(screen.queryByRole('button', { name: 'Agregar Ramo' })).toBeNull();
	});
});
