import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { createRawSnippet } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The panels reach only these parts of the data module; the whole module would start the shell's sign-in.
const fake = vi.hoisted(() => ({
	showDevTools: false,
	applyMock: vi.fn(async () => {}),
	simulateReceiveEvents: vi.fn(async () => {}),
	copy: vi.fn(async () => true),
	clearStore: vi.fn(async () => {}),
	// What the shell will say about the next exported file: written (null) or why not.
	saves: [] as { name: string; text: Promise<string>; finish: (error: string | null) => void }[]
}));
vi.mock('$native', async (importOriginal) => ({
	...(await importOriginal<typeof import('$native')>()),
	watchDownloads: () => ({
		save: (name: string, blob: Blob) =>
			new Promise<void>((resolve, reject) => {
				fake.saves.push({ name, text: blob.text(), finish: (error) => (error === null ? resolve() : reject(new Error(error))) });
			}),
		stop: () => {}
	})
}));
vi.mock('../data/public-settings', () => ({
	get SHOW_DEV_TOOLS() {
		return fake.showDevTools;
	}
}));
vi.mock('$data', async () => {
	const { SimulatedClock } = await import('../data/clock.svelte');
	const { newId } = await import('../data/ids');
	return {
		simulatedClock: new SimulatedClock(),
		now: () => new Date(),
		newId,
		clearStore: fake.clearStore,
		copyToClipboard: fake.copy,
		dataRoot: { activeId: 'sem-1', applyMock: fake.applyMock },
		syncRouter: { adapter: { simulateReceiveEvents: fake.simulateReceiveEvents } }
	};
});

import { simulatedClock } from '$data';
import DevToolsGate from '../frame/DevToolsGate.svelte';
import DataGeneratorPanel from './DataGeneratorPanel.svelte';
import LocalStorageStatusPanel from './LocalStorageStatusPanel.svelte';
import StorageImportExportPanel from './StorageImportExportPanel.svelte';
import SyncSimulatorPanel from './SyncSimulatorPanel.svelte';
import TimeTravelPanel from './TimeTravelPanel.svelte';

beforeEach(() => {
	localStorage.clear();
	vi.clearAllMocks();
	fake.saves = [];
});
afterEach(() => {
	cleanup();
	simulatedClock.deactivate();
});

const button = (name: string | RegExp) => screen.getByRole('button', { name });

describe('DevToolsGate', () => {
	it.each([
		[false, null],
		[true, 'panel']
	])('with the switch %s renders %s', (on, shown) => {
		fake.showDevTools = on;
		const children = createRawSnippet(() => ({ render: () => '<p data-testid="inside">panel</p>' }));
		render(DevToolsGate, { props: { children } });
		expect(screen.queryByTestId('inside')?.textContent ?? null).toBe(shown);
	});
});

describe('TimeTravelPanel', () => {
	it('switches the clock on with the first step and off with "Detener"', async () => {
		render(TimeTravelPanel);
		expect(screen.getByText('Off')).toBeTruthy();
		const [date, time] = [screen.getByLabelText<HTMLInputElement>('Fecha'), screen.getByLabelText<HTMLInputElement>('Hora')];
		await fireEvent.input(date, { target: { value: '2026-09-05' } });
		await fireEvent.input(time, { target: { value: '23:30' } });
		await fireEvent.click(button('Días'));
		expect(screen.getByText('— 1 día | 7 días —')).toBeTruthy();
		await fireEvent.click(button('►'));
		expect([simulatedClock.enabled, simulatedClock.date]).toEqual([true, '2026-09-06T23:30']);
		expect(screen.getByText('06/09/2026 - 23:30')).toBeTruthy();
		expect(screen.getByText('Activo')).toBeTruthy();
		// Once on, a step moves only the panel's value; "Viajar" takes it over.
		await fireEvent.click(button('◄◄'));
		expect(simulatedClock.date).toBe('2026-09-06T23:30');
		await fireEvent.click(button('Viajar'));
		expect(simulatedClock.date).toBe('2026-08-30T23:30');
		await fireEvent.click(button('Detener'));
		expect(simulatedClock.enabled).toBe(false);
		expect(screen.getByText('Off')).toBeTruthy();
	});

	it('steps "Hrs" past the hour that the end of summer time repeats', async () => {
		render(TimeTravelPanel);
		await fireEvent.input(screen.getByLabelText('Fecha'), { target: { value: '2026-04-04' } });
		await fireEvent.input(screen.getByLabelText('Hora'), { target: { value: '22:30' } });
		const shown: string[] = [];
		for (let i = 0; i < 3; i++) {
			await fireEvent.click(button('►'));
			shown.push(screen.getByText(/^\d\d\/\d\d\/\d{4} - /).textContent!);
		}
		expect(shown).toEqual(['04/04/2026 - 23:30', '04/04/2026 - 23:30', '05/04/2026 - 00:30']);
		// The clock went on at the first step; "Viajar" then takes the value, which is one hour on.
		expect(simulatedClock.date).toBe('2026-04-04T23:30');
		await fireEvent.click(button('Viajar'));
		expect(new Date(simulatedClock.date!).toISOString()).toBe('2026-04-05T04:30:00.000Z');
	});

	it('keeps "Viajar" and the steps off while the date is empty', async () => {
		render(TimeTravelPanel);
		await fireEvent.input(screen.getByLabelText('Fecha'), { target: { value: '' } });
		await fireEvent.input(screen.getByLabelText('Hora'), { target: { value: '00:30' } });
		expect(screen.getByText('--/--/---- - 00:30')).toBeTruthy();
		for (const name of ['Viajar', '◄◄', '◄', '►', '►►']) expect(button(name).hasAttribute('disabled')).toBe(true);
		await fireEvent.click(button('Viajar'));
		await fireEvent.click(button('►'));
		expect(simulatedClock.enabled).toBe(false);
		expect(screen.getByText('Off')).toBeTruthy();
	});
});

describe('LocalStorageStatusPanel', () => {
	it('sizes the keys and deletes one after asking', async () => {
		localStorage.setItem('k', 'v'.repeat(767));
		render(LocalStorageStatusPanel);
		expect(screen.getAllByText('1.5 KB')).toHaveLength(2);
		expect(button('BORRAR TODO EL STORAGE')).toBeTruthy();
		await fireEvent.click(button('Eliminar'));
		expect(await screen.findByText('¿Borrar la key "k"?')).toBeTruthy();
		await fireEvent.click(screen.getAllByRole('button', { name: 'Eliminar' }).at(-1)!);
		await waitFor(() => expect(screen.getByText('Storage vacío')).toBeTruthy());
		expect(localStorage.getItem('k')).toBeNull();
		expect(screen.getByText('0 B')).toBeTruthy();
		expect(screen.queryByRole('button', { name: 'BORRAR TODO EL STORAGE' })).toBeNull();
	});
});

describe('StorageImportExportPanel', () => {
	it('reports an empty key on export and imports a JSON file', async () => {
		render(StorageImportExportPanel);
		const key = screen.getByLabelText<HTMLInputElement>('Key de LocalStorage (Destino/Origen)');
		expect(key.value).toBe('db_storage');
		await fireEvent.input(key, { target: { value: 'otra' } });
		await fireEvent.click(button('Exportar JSON'));
		expect(screen.getByRole('status').textContent).toBe('La key "otra" está vacía');
		const chooser = screen.getByTestId<HTMLInputElement>('import-file');
		Object.defineProperty(chooser, 'files', { value: [new File(['{"a": 1}'], 'x.json')], configurable: true });
		await fireEvent.change(chooser);
		await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Importado en "otra" correctamente'));
		expect(localStorage.getItem('otra')).toBe('{"a": 1}');
	});
});

describe('StorageImportExportPanel export', () => {
	it.each([
		['reports success once the file is written', null, 'Archivo exportado con éxito'],
		['reports why the file was not written', 'Error opening file: No space left on device', 'Error: No se pudo guardar el archivo (Error opening file: No space left on device)']
	])('%s', async (_case, error, text) => {
		localStorage.setItem('db_storage', '{"ramos":[]}');
		render(StorageImportExportPanel);
		await fireEvent.click(button('Exportar JSON'));
		expect(fake.saves).toHaveLength(1);
		expect(fake.saves[0].name).toBe(`db_storage_${new Date().toISOString().slice(0, 10)}.json`);
		expect(await fake.saves[0].text).toBe('{"ramos":[]}');
		expect(screen.queryByRole('status')).toBeNull();
		fake.saves[0].finish(error);
		await waitFor(() => expect(screen.getByRole('status').textContent).toBe(text));
	});
});

describe('DataGeneratorPanel', () => {
	it('generates, logs and applies a data set', async () => {
		render(DataGeneratorPanel);
		for (const [name, value] of [['ramos', '0'], ['oneoff', '0'], ['recurrent', '0'], ['escenarios', '0'], ['todos', '0']]) {
			await fireEvent.input(screen.getByLabelText(name), { target: { value } });
		}
		await fireEvent.click(button('Generar y simular'));
		expect(await screen.findByText(/Ningún cambio aplicado/)).toBeTruthy();
		expect(screen.getByText(/Semestre:/)).toBeTruthy();
		await fireEvent.click(button('Aplicar a LocalStorage'));
		await waitFor(() => expect(button('¡Datos Aplicados!')).toHaveProperty('disabled', true));
		const [dataset] = fake.applyMock.mock.calls[0] as unknown as [{ semestres: { name: string }[] }];
		expect(dataset.semestres.map((s) => s.name)).toEqual([`${new Date().getFullYear()}-1`]);
		await fireEvent.click(button('Limpiar'));
		expect(screen.queryByText(/Ningún cambio aplicado/)).toBeNull();
	});
});

describe('SyncSimulatorPanel', () => {
	it('hands one remote event to the adapter and logs it', async () => {
		render(SyncSimulatorPanel);
		// happy-dom matches no option with ":checked", so the choice stays at the first options here.
		const options = (label: string) => [...screen.getByLabelText<HTMLSelectElement>(label).options].map((o) => o.textContent);
		expect(options('Entidad')).toEqual(['Ramos', 'Horario', 'Escenarios', 'TODOs', 'Preferencias', 'Semestres']);
		expect(options('Método')).toEqual(['Crear', 'Actualizar', 'Eliminar']);
		await fireEvent.click(button('Enviar como remoto'));
		await waitFor(() => expect(screen.getByText('Último evento')).toBeTruthy());
		const [[events]] = fake.simulateReceiveEvents.mock.calls as unknown as [[{ entityId: string; payload: unknown }[]]];
		expect(events).toEqual([
			expect.objectContaining({
				semesterId: 'sem-1',
				feature: 'ramos',
				action: 'created',
				origin: 'remote',
				deviceId: 'dev-tool',
				payload: { name: expect.any(String), color: expect.stringMatching(/^rgb\(/) }
			})
		]);
		expect(screen.getByText(`[ramos:created] → ${events[0].entityId}`)).toBeTruthy();
		expect(screen.getByText(/entityId=/).textContent).toBe(`ramos:created entityId=${events[0].entityId}`);
		expect(screen.getByText(/"color"/).textContent).toBe(JSON.stringify(events[0].payload, null, 1));
	});
});
