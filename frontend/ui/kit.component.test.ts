import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ConfirmModal from './ConfirmModal.svelte';
import InlineText from './InlineText.svelte';
import ResponsiveDialog from './ResponsiveDialog.svelte';
import { textSnippet } from './test/snippet';

declare const happyDOM: { setViewport(viewport: { width: number; height: number }): void };

afterEach(() => cleanup());

describe('ResponsiveDialog', () => {
	it.each([
		[1200, undefined, false, 'panel'],
		[640, undefined, false, 'panel'],
		[639, undefined, false, 'sheet'],
		[1023, 1024, false, 'sheet'],
		[1024, 1024, false, 'panel'],
		[1200, undefined, true, 'sheet']
	] as const)('at %i px with breakpoint %s and sheetOnly %s is a %s', async (width, breakpoint, sheetOnly, form) => {
		happyDOM.setViewport({ width, height: 800 });
		render(ResponsiveDialog, {
			open: true,
			onClose: () => {},
			title: 'Editar ramo',
			breakpoint,
			sheetOnly,
			children: textSnippet('Contenido')
		});
		const dialog = await screen.findByRole('dialog');
		expect(dialog.dataset.form).toBe(form);
		expect(dialog.textContent).toContain('Editar ramo');
	});

	it.each([
		['the backdrop', 'kit-backdrop'],
		['the x button', 'kit-button']
	])('%s closes it through onClose once', async (_name, className) => {
		const onClose = vi.fn();
		render(ResponsiveDialog, { open: true, onClose, title: 'Editar', children: textSnippet('Contenido') });
		const closers = await screen.findAllByRole('button', { name: 'Cerrar', hidden: true });
		const closer = closers.find((button) => button.classList.contains(className))!;
		await fireEvent.click(closer);
		expect(onClose).toHaveBeenCalledTimes(1);
		await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
	});

	it.each([
		[true, 1],
		[false, 0]
	] as const)('with closeOnEscape %s Escape closes it %i times', async (closeOnEscape, calls) => {
		const onClose = vi.fn();
		render(ResponsiveDialog, { open: true, onClose, closeOnEscape, title: 'Editar', children: textSnippet('x') });
		const dialog = await screen.findByRole('dialog');
		await fireEvent.keyDown(dialog, { key: 'Escape' });
		expect(onClose).toHaveBeenCalledTimes(calls);
	});
});

describe('ConfirmModal', () => {
	it('an async confirmation runs once per opening, with both buttons disabled meanwhile', async () => {
		let finish: () => void = () => {};
		const onConfirm = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
		const onClose = vi.fn();
		const { rerender } = render(ConfirmModal, {
			open: true,
			onClose,
			title: '¿Eliminar ramo?',
			confirmLabel: 'Eliminar',
			onConfirm
		});
		const confirm = await screen.findByRole('button', { name: 'Eliminar' });
		const cancel = screen.getByRole('button', { name: 'Cancelar' });
		await fireEvent.click(confirm);
		await fireEvent.click(confirm);
		expect(onConfirm).toHaveBeenCalledTimes(1);
		expect([(confirm as HTMLButtonElement).disabled, (cancel as HTMLButtonElement).disabled]).toEqual([true, true]);
		finish();
		await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));

		// A new opening allows a new confirmation.
		await rerender({ open: false });
		await rerender({ open: true });
		await fireEvent.click(await screen.findByRole('button', { name: 'Eliminar' }));
		expect(onConfirm).toHaveBeenCalledTimes(2);
	});
});

describe('InlineText', () => {
	function mount(restoreOnEscape: boolean) {
		const onCommit = vi.fn();
		render(InlineText, { value: 'Cálculo', onCommit, restoreOnEscape, label: 'Nombre' });
		return { onCommit, input: screen.getByRole('textbox', { name: 'Nombre' }) as HTMLInputElement };
	}

	it.each([
		['Enter', false, [['Cálculo II']], 'Cálculo II'],
		['Escape', true, [], 'Cálculo'],
		['Escape', false, [['Cálculo II']], 'Cálculo II']
	] as const)('%s with restoreOnEscape %s commits %j', async (key, restoreOnEscape, commits, shown) => {
		const { onCommit, input } = mount(restoreOnEscape);
		input.focus();
		await fireEvent.focus(input);
		await fireEvent.input(input, { target: { value: 'Cálculo II' } });
		await fireEvent.keyDown(input, { key });
		// Escape without restore leaves the field as any other key does; leaving it commits.
		if (key === 'Escape' && !restoreOnEscape) await fireEvent.blur(input);
		expect(onCommit.mock.calls).toEqual(commits);
		if (commits.length === 0) expect(input.value).toBe(shown);
	});

	it('leaving without a change commits nothing, and the field follows the stored value', async () => {
		const onCommit = vi.fn();
		const { rerender } = render(InlineText, { value: 'Física', onCommit, label: 'Nombre' });
		const input = screen.getByRole('textbox', { name: 'Nombre' }) as HTMLInputElement;
		await fireEvent.focus(input);
		await fireEvent.blur(input);
		expect(onCommit).not.toHaveBeenCalled();
		await rerender({ value: 'Física II' });
		expect(input.value).toBe('Física II');
	});

	it('a committed text the owner does not store stays in the field until the stored value changes', async () => {
		const onCommit = vi.fn();
		const { rerender } = render(InlineText, { value: 'Física', onCommit, label: 'Nombre' });
		const input = screen.getByRole('textbox', { name: 'Nombre' }) as HTMLInputElement;
		await fireEvent.focus(input);
		await fireEvent.input(input, { target: { value: '   ' } });
		await fireEvent.blur(input);
		expect(onCommit.mock.calls).toEqual([['   ']]);
		await tick();
		expect(input.value).toBe('   ');
		await rerender({ value: 'Química' });
		expect(input.value).toBe('Química');
	});
});
