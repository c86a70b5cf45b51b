import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const nav = vi.hoisted(() => ({ goto: vi.fn() }));
vi.mock('$data', () => import('../data/test/data-module-stand-in'));
vi.mock('$app/state', () => ({ page: { url: new URL('http://localhost/horarios/') } }));
vi.mock('$app/navigation', () => ({ goto: nav.goto, beforeNavigate: () => {}, onNavigate: () => {}, afterNavigate: () => {} }));
vi.mock('$app/environment', () => ({ version: 'test' }));
vi.mock('../data/public-settings', () => ({ SHOW_DEV_TOOLS: false }));

import { dataRoot } from '$data';
import ShellAroundFailingSection from './test/ShellAroundFailingSection.svelte';

beforeEach(() => dataRoot.ramos.fromSerial([['r1', { name: 'Cálculo', color: '#3b82f6' }]]));
afterEach(cleanup);

describe('a section page that fails to draw', () => {
	it('shows a card with the section name and leaves the frame working', async () => {
		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		render(ShellAroundFailingSection);
		expect(screen.getByRole('alert').textContent).toMatch(/Horarios\s*No se pudo mostrar esta sección/);
		expect(screen.getByRole('button', { name: 'Minimizar' })).toBeTruthy();
		expect(screen.getAllByText('Cálculo').length).toBeGreaterThan(0);
		await fireEvent.click(document.querySelector('[data-section="config"]')!);
		expect(nav.goto).toHaveBeenCalledWith('/configuracion/');
		expect(errors).toHaveBeenCalledWith('[FailSafe] Horarios:', expect.any(Error));
		errors.mockRestore();
	});
});
