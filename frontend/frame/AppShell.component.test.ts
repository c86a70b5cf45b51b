import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const nav = vi.hoisted(() => ({ goto: vi.fn(), preloadCode: vi.fn((_path: string) => Promise.resolve()) }));
vi.mock('$data', () => import('../data/test/data-module-stand-in'));
vi.mock('$app/state', () => ({ page: { url: new URL('http://localhost/horarios/') } }));
vi.mock('$app/navigation', () => ({
	goto: nav.goto,
	preloadCode: nav.preloadCode,
	beforeNavigate: () => {},
	onNavigate: () => {},
	afterNavigate: () => {}
}));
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

describe("the other sections' code", () => {
	it('is loaded once the frame is drawn, each section but the one shown', async () => {
		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		nav.preloadCode.mockClear();
		render(ShellAroundFailingSection);
		expect(nav.preloadCode).not.toHaveBeenCalled();
		const paths = ['/', '/notas/', '/calendario/', '/pendientes/', '/ramos/', '/configuracion/'];
		await vi.waitFor(() => expect(nav.preloadCode).toHaveBeenCalledTimes(paths.length));
		expect(nav.preloadCode.mock.calls.map(([path]) => path)).toEqual(paths);
		errors.mockRestore();
	});
});
