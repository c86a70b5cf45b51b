import { cleanup, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../../data/test/data-module-stand-in'));
vi.mock('$app/navigation', () => ({ goto: vi.fn() }));
import { dataRoot } from '$data';
import QuickActions from './QuickActions.svelte';

afterEach(cleanup);

const action = (title: string) => screen.getByText(title).closest('button')!;

describe('quick actions', () => {
	it.each([
		['s1', false, null],
		['', true, 'Primero elige o crea un semestre en Ramos.']
	])('with the active semester %j: the calendar import disabled %s, note %s', (activeId, disabled, note) => {
		dataRoot.activeId = activeId;
		render(QuickActions);
		expect(action('Importar Google Calendar')).toHaveProperty('disabled', disabled);
		expect(screen.queryByRole('note')?.textContent ?? null).toBe(note);
		// Starting a semester is the way out of having none.
		expect(action('Inicia un semestre')).toHaveProperty('disabled', false);
	});
});
