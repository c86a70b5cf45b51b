import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Escenario } from '$data';

// The editor reads and writes only the scenario collection; a reactive map stands in for it.
const collection = vi.hoisted(() => ({
	records: null as unknown as Map<string, Escenario>,
	setScript: vi.fn(),
	setRenderTypes: vi.fn()
}));
vi.mock('$data', async () => {
	const { SvelteMap } = await import('svelte/reactivity');
	collection.records = new SvelteMap();
	const { CopiedFeedback } = await import('../data/copied-feedback.svelte');
	return {
		CopiedFeedback,
		dataRoot: {
			escenarios: {
				get: (id: string) => collection.records.get(id),
				setScript: collection.setScript,
				setRenderTypes: collection.setRenderTypes
			}
		}
	};
});
import RulesEditorDrawer from './RulesEditorDrawer.svelte';

afterEach(() => cleanup());

const record = (changes: Partial<Escenario> = {}): Escenario => ({
	id: 'e1',
	name: 'Cálculo',
	scriptRaw: 'NF >= 4',
	variableEntries: {},
	renderTypes: ['constraint'],
	lastResult: null,
	lastStrategy: 'punto_medio',
	lastHash: '',
	...changes
});

const rules = () => screen.getByLabelText<HTMLTextAreaElement>('Reglas');
const pressed = () =>
	['Asignaciones', 'Restricciones', 'Dominios'].filter(
		(label) => screen.getByRole('button', { name: label }).getAttribute('aria-pressed') === 'true'
	);

describe('RulesEditorDrawer', () => {
	it('keeps unsaved typing when the stored record changes while it is open, and starts afresh on the next opening', async () => {
		collection.records.set('e1', record());
		const view = render(RulesEditorDrawer, { escenarioId: 'e1', show: false, onClose: () => {} });
		await view.rerender({ show: true });
		expect(rules().value).toBe('NF >= 4');

		await fireEvent.input(rules(), { target: { value: 'NF >= 5' } });
		await fireEvent.click(screen.getByRole('button', { name: 'Dominios' }));
		// A solver answer is stored in the scenario meanwhile.
		const result = { feasible: true, plan: new Map([['NF', 4]]), probability: 0.5, constraint_violations: [], libertad: [] };
		collection.records.set('e1', record({ lastResult: result, lastHash: 'abc' }));
		flushSync();
		expect(rules().value).toBe('NF >= 5');
		expect(pressed()).toEqual(['Restricciones', 'Dominios']);

		await fireEvent.click(screen.getByRole('button', { name: 'Guardar' }));
		expect(collection.setScript).toHaveBeenCalledWith('e1', 'NF >= 5');
		expect(collection.setRenderTypes).toHaveBeenCalledWith('e1', ['constraint', 'domain']);

		await view.rerender({ show: false });
		collection.records.set('e1', record({ scriptRaw: 'NF >= 6', renderTypes: ['assignment'] }));
		await view.rerender({ show: true });
		expect(rules().value).toBe('NF >= 6');
		expect(pressed()).toEqual(['Asignaciones']);
	});

	it.each([
		['the selection stays', 'e1'],
		['another scenario is selected while it is open', 'e2']
	])('saves into the scenario it was opened for when %s', async (_case, selectedAtSave) => {
		collection.setScript.mockClear();
		collection.setRenderTypes.mockClear();
		collection.records.set('e1', record());
		collection.records.set('e2', record({ id: 'e2', name: 'Física', scriptRaw: 'NF >= 3' }));
		const view = render(RulesEditorDrawer, { escenarioId: 'e1', show: false, onClose: () => {} });
		await view.rerender({ show: true });
		await fireEvent.input(rules(), { target: { value: 'NF >= 5' } });
		await view.rerender({ escenarioId: selectedAtSave });

		await fireEvent.click(screen.getByRole('button', { name: 'Guardar' }));
		expect(collection.setScript.mock.calls).toEqual([['e1', 'NF >= 5']]);
		expect(collection.setRenderTypes.mock.calls).toEqual([['e1', ['constraint']]]);
	});
});
