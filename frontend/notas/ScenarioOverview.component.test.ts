import { cleanup, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));
import { dataRoot } from '$data';
import ScenarioOverview from './ScenarioOverview.svelte';

afterEach(cleanup);

describe('adding a scenario', () => {
	it.each([
		['s1', false, null],
		['', true, 'Primero elige o crea un semestre en Ramos.']
	])('with the active semester %j: "Nuevo" disabled %s, note %s', (activeId, disabled, note) => {
		dataRoot.activeId = activeId;
		render(ScenarioOverview, { props: { results: new Map(), onSelect: () => {}, onCreate: () => {} } });
		expect(screen.getByRole('button', { name: 'Nuevo' })).toHaveProperty('disabled', disabled);
		expect(screen.queryByRole('note')?.textContent ?? null).toBe(note);
	});
});
