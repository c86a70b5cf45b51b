import { cleanup, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));
import CalendarToolbar from './CalendarToolbar.svelte';

afterEach(cleanup);

describe('adding a calendar event', () => {
	it.each([
		[true, false, null],
		[false, true, 'Primero elige o crea un semestre en Ramos.']
	])('with a semester active %s: "Evento" disabled %s, note %s', (canAdd, disabled, note) => {
		const noop = () => {};
		render(CalendarToolbar, {
			props: { selectedRamo: null, showHorarios: false, showLista: false, onRamoChange: noop, onToggleHorarios: noop, onToggleLista: noop, onAddEvent: noop, canAdd }
		});
		expect(screen.getByRole('button', { name: 'Evento' })).toHaveProperty('disabled', disabled);
		expect(screen.queryByRole('note')?.textContent ?? null).toBe(note);
	});
});
