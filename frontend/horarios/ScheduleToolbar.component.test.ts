import { cleanup, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));
import ScheduleToolbar from './ScheduleToolbar.svelte';

afterEach(cleanup);

describe('adding a weekly entry', () => {
	it.each([
		[true, false, null],
		[false, true, 'Primero elige o crea un semestre en Ramos.']
	])('with a semester active %s: "Clase" disabled %s, note %s', (canAdd, disabled, note) => {
		const noop = () => {};
		render(ScheduleToolbar, {
			props: {
				weekStart: '2026-03-02',
				showCalendarEvents: false,
				orientation: 'normal',
				onToggleCalendar: noop,
				onPrevWeek: noop,
				onNextWeek: noop,
				onToggleOrientation: noop,
				onAddClass: noop,
				canAdd
			}
		});
		expect(screen.getByRole('button', { name: 'Clase' })).toHaveProperty('disabled', disabled);
		expect(screen.queryByRole('note')?.textContent ?? null).toBe(note);
	});
});
