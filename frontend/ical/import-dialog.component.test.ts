// The import dialog going from the upload view to a file's list and back. Under the dialog the
// page is blurred, and in the program's WebKit a wheel listener added or removed anywhere restyles
// the whole document and so paints the blurred page again: the list, whose scroller listens for
// the wheel, is mounted once with the dialog rather than with each file.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));
vi.mock('./read-worker', async () => {
	const { ReadWorkerStandIn } = await import('./test/read-worker-stand-in');
	return { spawnReadWorker: () => new ReadWorkerStandIn() };
});

import calendar from './fixtures/mixed-export.ics?raw';
import IcsImportDialog from './IcsImportDialog.svelte';

afterEach(() => cleanup());

function chooseFile(text = calendar) {
	const input = screen.getByTestId('ics-file-input') as HTMLInputElement;
	Object.defineProperty(input, 'files', { configurable: true, value: [new File([text], 'clases.ics', { type: 'text/calendar' })] });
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

describe('what the file held that the list leaves out', () => {
	const ics = (...events: string[][]) =>
		['BEGIN:VCALENDAR', ...events.flatMap((lines) => ['BEGIN:VEVENT', ...lines, 'END:VEVENT']), 'END:VCALENDAR'].join('\r\n');
	const noUid = (n: number) => Array.from({ length: n }, (_, i) => [`SUMMARY:Clase ${i}`, 'DTSTART:20260302T083000']);
	const skippedText = () => screen.queryByTestId('ics-skipped')?.textContent?.trim() ?? null;

	it.each<[string, string[][], string, string | null]>([
		['an export whose events all lack a UID', noUid(19), 'No se encontraron eventos en el archivo', '19 eventos sin UID omitidos'],
		['one event without a day', [['UID:a', 'DTSTART:2026-03-02']], 'No se encontraron eventos en el archivo', '1 evento sin fecha legible omitido']
	])('%s: the upload view says so under the error', async (_, events, error, line) => {
		render(IcsImportDialog, { props: { onClose: () => {} } });
		await chooseFile(ics(...events));
		await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(error));
		expect(skippedText()).toBe(line);
	});

	it.each<[string, string[][], string, string | null]>([
		['both reasons', [['UID:a', 'DTSTART:20260302T0830'], ...noUid(2), ['UID:b', 'DTSTART:2026030']], '1 evento encontrado', '2 eventos sin UID omitidos · 1 evento sin fecha legible omitido'],
		['nothing left out', [['UID:a', 'DTSTART:20260302T0830'], ['UID:b', 'DTSTART:20260303']], '2 eventos encontrados', null]
	])('%s: the list says so beside its count', async (_, events, heading, line) => {
		render(IcsImportDialog, { props: { onClose: () => {} } });
		await chooseFile(ics(...events));
		await waitFor(() => expect(screen.getByRole('heading', { level: 3 }).textContent).toBe(heading));
		expect(skippedText()).toBe(line);
		await fireEvent.click(screen.getByRole('button', { name: 'Cambiar archivo' }));
		expect(skippedText()).toBe(null);
	});
});
