import { cleanup, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));
vi.mock('$app/navigation', () => ({ goto: vi.fn() }));
// The account card needs the sign-in service; it stands aside here.
vi.mock('../account/AccountSummaryCard.svelte', async () => ({ default: (await import('../ui/test/Blank.svelte')).default }));
// One widget that fails while drawing.
vi.mock('./ProbabilitiesCard.svelte', async () => ({ default: (await import('../ui/test/Throws.svelte')).default }));

import { dataRoot } from '$data';
import DashboardWidgets from './DashboardWidgets.svelte';

beforeEach(() => dataRoot.todos.fromSerial([['t1', { text: 'Guía', completed: false, createdAt: '' }]]));
afterEach(cleanup);

describe('a dashboard widget that fails to draw', () => {
	it('shows a card in its place and leaves the other widgets', () => {
		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		render(DashboardWidgets);
		const card = screen.getByRole('alert');
		expect(card.textContent).toContain('Probabilidades');
		expect(card.textContent).toContain('No se pudo mostrar esta sección');
		const titles = [...document.querySelectorAll('.widget h2')].map((h) => h.textContent);
		expect(titles).toEqual(expect.arrayContaining(['Carga Mensual', 'Pendientes', 'Próximos Eventos']));
		expect(errors).toHaveBeenCalledWith('[FailSafe] Probabilidades:', expect.any(Error));
		errors.mockRestore();
	});
});
