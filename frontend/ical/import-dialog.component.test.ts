// The import dialog going from the upload view to a file's list and back. Under the dialog the
// page is blurred, and in the program's WebKit a wheel listener added or removed anywhere restyles
// the whole document and so paints the blurred page again: the list, whose scroller listens for
// the wheel, is mounted once with the dialog rather than with each file.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));

import calendar from './fixtures/mixed-export.ics?raw';
import IcsImportDialog from './IcsImportDialog.svelte';

afterEach(() => cleanup());

function chooseFile() {
	const input = screen.getByTestId('ics-file-input') as HTMLInputElement;
	Object.defineProperty(input, 'files', { configurable: true, value: [new File([calendar], 'clases.ics', { type: 'text/calendar' })] });
	return fireEvent.change(input);
}

const listShown = () => waitFor(() => expect(screen.getByText(/eventos? encontrados?/)).toBeTruthy());
const entries = () => screen.getByTestId('ics-entries');

describe('the import dialog between files', () => {
	it('keeps one list from the first file to the next', async () => {
		render(IcsImportDialog, { props: { onClose: () => {} } });
		const list = entries().querySelector('ul');
		expect(list).not.toBeNull();
		for (let round = 0; round < 2; round++) {
			await chooseFile();
			await listShown();
			expect(entries().querySelector('ul')).toBe(list);
			await fireEvent.click(screen.getByRole('button', { name: 'Cambiar archivo' }));
			await waitFor(() => expect(screen.getByText('Importar calendario')).toBeTruthy());
			expect(entries().querySelector('ul')).toBe(list);
		}
	});

	it('shows the list only with a file, and the next file from its top', async () => {
		render(IcsImportDialog, { props: { onClose: () => {} } });
		expect(entries().classList.contains('hidden')).toBe(true);
		await chooseFile();
		await listShown();
		expect(entries().classList.contains('hidden')).toBe(false);
		entries().scrollTop = 240;
		await fireEvent.click(screen.getByRole('button', { name: 'Cambiar archivo' }));
		expect(entries().classList.contains('hidden')).toBe(true);
		expect(entries().scrollTop).toBe(0);
	});
});
