import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import SemesterWizard from './SemesterWizard.svelte';

// The wizard reads only the clock of the data module; the whole module would start the shell's sign-in.
vi.mock('$data', () => ({ now: () => new Date() }));
import type { WizardRow, WizardStep } from './wizard';

beforeEach(() => {
	vi.useFakeTimers({ now: new Date(2026, 2, 15, 10), toFake: ['Date'] });
});
afterEach(() => {
	cleanup();
	vi.useRealTimers();
});

function show(step: WizardStep, ramosList: WizardRow[] = [], semesterName = '') {
	const calls = { onNext: vi.fn(), onPrev: vi.fn(), onFinish: vi.fn() };
	render(SemesterWizard, { props: { step, ramosList, semesterName, ...calls } });
	return calls;
}

const names = () => screen.queryAllByLabelText<HTMLInputElement>('Nombre del ramo').map((input) => input.value);

describe('SemesterWizard', () => {
	it('step 1 offers the default name and goes on with the field left empty', async () => {
		const { onNext } = show(1);
		const field = screen.getByLabelText<HTMLInputElement>('Nombre del Semestre');
		expect(field.placeholder).toBe('2026-1');
		expect(screen.getByText(/^Se usará/).textContent).toBe('Se usará 2026-1 si dejas el campo vacío.');
		await fireEvent.keyDown(field, { key: 'Enter' });
		await fireEvent.click(screen.getByRole('button', { name: 'Siguiente' }));
		expect(onNext).toHaveBeenCalledTimes(2);
	});

	it('step 2 needs a row with a non-blank name to go on', async () => {
		const { onNext } = show(2);
		const next = screen.getByRole('button', { name: 'Siguiente' });
		expect(names()).toEqual([]);
		expect(next).toHaveProperty('disabled', true);
		await fireEvent.click(screen.getByRole('button', { name: 'Agregar otro ramo' }));
		const [field] = screen.getAllByLabelText('Nombre del ramo');
		await fireEvent.input(field, { target: { value: '   ' } });
		expect(next).toHaveProperty('disabled', true);
		await fireEvent.input(field, { target: { value: ' Cálculo ' } });
		expect(next).toHaveProperty('disabled', false);
		await fireEvent.click(next);
		expect(onNext).toHaveBeenCalledOnce();
	});

	it('deleting a row above the open palette keeps it under its row', async () => {
		show(2, [
			{ name: 'A', color: '#ef4444' },
			{ name: 'B', color: '#f97316' },
			{ name: 'C', color: '#f59e0b' }
		]);
		await fireEvent.click(screen.getAllByRole('button', { name: 'Elegir color' })[2]);
		expect(screen.getAllByRole('button', { name: /^Color #/ })).toHaveLength(18);
		await fireEvent.click(screen.getAllByRole('button', { name: 'Eliminar ramo' })[0]);
		expect(names()).toEqual(['B', 'C']);
		const rowOf = (el: Element) => el.closest('.row-wrap');
		const palette = screen.getByRole('button', { name: 'Color #64748b' });
		expect(rowOf(palette)).toBe(rowOf(screen.getAllByLabelText('Nombre del ramo')[1]));
		await fireEvent.click(palette);
		expect(screen.queryAllByRole('button', { name: /^Color #/ })).toHaveLength(0);
		expect(screen.getAllByRole('button', { name: 'Elegir color' })[1].style.background).toBe('#64748b');
	});

	it('step 3 sums up the semester and its named courses', async () => {
		const { onFinish, onPrev } = show(3, [
			{ name: ' Cálculo ', color: '#ef4444' },
			{ name: '  ', color: '#f97316' }
		]);
		expect(screen.getByText(/^Semestre 2026/).textContent).toBe('Semestre 2026-1 con 1 ramos.');
		await fireEvent.click(screen.getByRole('button', { name: 'Finalizar' }));
		await fireEvent.click(screen.getByRole('button', { name: 'Anterior' }));
		expect([onFinish.mock.calls.length, onPrev.mock.calls.length]).toEqual([1, 1]);
	});
});
