import { afterEach, describe, expect, it, vi } from 'vitest';
import { nextTask, type ScheduleEvent } from '$data';
import { foundHeading, ImportDialogState, importLabel } from './import-dialog.svelte';
import { readIcsBytes } from './read-file';

const calendar = (...events: string[][]) =>
	['BEGIN:VCALENDAR', ...events.flatMap((lines) => ['BEGIN:VEVENT', ...lines, 'END:VEVENT']), 'END:VCALENDAR'].join('\n');
const file = (name: string, text: string) => {
	const bytes = new TextEncoder().encode(text);
	return { name, size: bytes.length, content: () => bytes };
};
const two = calendar(
	['UID:a', 'SUMMARY:Cálculo', 'DTSTART:20260302T083000', 'DTEND:20260302T100000', 'RRULE:FREQ=WEEKLY;BYDAY=MO', 'LOCATION:Sala 1', 'DESCRIPTION:Guía'],
	['UID:b', 'SUMMARY:Certamen', 'DTSTART:20260415']
);

describe('texts', () => {
	it.each([
		[1, '1 evento encontrado', 'Importar 1 evento'],
		[2, '2 eventos encontrados', 'Importar 2 eventos'],
		[0, '0 eventos encontrados', 'Importar 0 eventos']
	])('%i', (n, heading, label) => {
		expect(foundHeading(n)).toBe(heading);
		expect(importLabel(n)).toBe(label);
	});
});

describe('ImportDialogState', () => {
	afterEach(() => vi.unstubAllGlobals());
	it('refuses a wrong ending without reading, and clears the error with the next file', async () => {
		const state = new ImportDialogState(() => 2026);
		await state.choose({ name: 'horario.ICS', size: 1, content: () => { throw new Error('read'); } });
		expect(state.error).toBe('El archivo debe ser .ics');
		await state.choose(file('horario.ics', two));
		expect(state.error).toBe('');
		expect(state.fileName).toBe('horario.ics');
		expect(state.entries.map((e) => e.candidate.uid)).toEqual(['a', 'b']);
	});

	it('shows the empty-file error and an unreadable file silently', async () => {
		const state = new ImportDialogState(() => 2026);
		await state.choose(file('vacio.ics', calendar(['SUMMARY:x'])));
		expect(state.error).toBe('No se encontraron eventos en el archivo');
		await state.choose({ name: 'roto.ics', size: 1, content: () => Promise.reject(new Error('gone')) });
		expect([state.error, state.entries]).toEqual(['', []]);
	});

	it('selects, previews under the options and imports the selected entries in order, once', async () => {
		const state = new ImportDialogState(() => 2026);
		await state.choose(file('h.ics', two));
		expect([state.allSelected, state.noneSelected, state.selectedCount]).toEqual([true, false, 2]);
		expect(state.previewLines(state.entries[0].candidate)).toEqual(['Sala 1', 'Guía']);
		state.includeLocation = false;
		expect(state.previewLines(state.entries[0].candidate)).toEqual(['Guía']);
		state.selectAll(false);
		expect(state.noneSelected).toBe(true);
		state.toggle(state.entries[1]);
		state.toggle(state.entries[0]);
		expect([state.allSelected, state.selectedCount]).toEqual([true, 2]);
		const batches: ScheduleEvent[][] = [];
		let closed = 0;
		const first = state.importSelected((events) => batches.push(events), () => closed++);
		const second = state.importSelected((events) => batches.push(events), () => closed++);
		await Promise.all([first, second]);
		expect(batches.map((events) => events.map((e) => [e.id, e.description]))).toEqual([[['a', 'Guía'], ['b', undefined]]]);
		expect(closed).toBe(1);
		expect(state.importing).toBe(false);
	});

	it('closes the dialog a frame after the store write that the add hands over a task later', async () => {
		// Frames are drawn as soon as one is asked for: the quickest the page could draw.
		const asked: FrameRequestCallback[] = [];
		vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => asked.push(callback));
		const state = new ImportDialogState(() => 2026);
		await state.choose(file('h.ics', two));
		const steps: string[] = [];
		const addAll = () => {
			steps.push('add');
			// As the change bus hands a batch to the store: in a task after the add's.
			void nextTask().then(() => steps.push('write'));
		};
		const imported = state.importSelected(addAll, () => steps.push('close'));
		while (!steps.includes('close')) {
			await new Promise((done) => setTimeout(done, 0));
			if (asked.length === 0) continue;
			steps.push('frame');
			for (const callback of asked.splice(0)) callback(performance.now());
		}
		await imported;
		const [write, close] = [steps.indexOf('write'), steps.indexOf('close')];
		expect(steps.indexOf('add')).toBeLessThan(write);
		expect(steps.slice(write, close)).toContain('frame');
	});

	it('a toggle changes that one entry and leaves the list and every other entry as they were', async () => {
		const state = new ImportDialogState(() => 2026);
		await state.choose(file('h.ics', two));
		const [a, b] = state.entries;
		const list = state.entries;
		state.toggle(b);
		expect(state.entries).toBe(list);
		expect([a.selected, b.selected, state.selectedCount, state.allSelected, state.noneSelected]).toEqual([true, false, 1, false, false]);
		state.toggle(a);
		expect([state.selectedCount, state.noneSelected]).toEqual([0, true]);
	});

	it('shows the file chosen last when an earlier one is read after it', async () => {
		const reads: (() => void)[] = [];
		const state = new ImportDialogState(
			() => 2026,
			(content, year) => new Promise((done) => reads.push(() => done(readIcsBytes(content as Uint8Array, year))))
		);
		const first = state.choose(file('primero.ics', two));
		await Promise.resolve();
		const second = state.choose(file('segundo.ics', calendar(['UID:z', 'DTSTART;VALUE=DATE:20260501'])));
		await Promise.resolve();
		reads[1]();
		await second;
		reads[0]();
		await first;
		expect([state.fileName, state.entries.map((e) => e.candidate.uid)]).toEqual(['segundo.ics', ['z']]);
	});

	it('"Cambiar archivo" returns to the upload view', async () => {
		const state = new ImportDialogState(() => 2026);
		await state.choose(file('h.ics', two));
		state.reset();
		expect([state.entries, state.fileName, state.error]).toEqual([[], '', '']);
	});
});
