import { cleanup, render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

// Each status icon's component, counted as it is drawn.
const { drawn, counted } = vi.hoisted(() => {
	const drawn = new Map<string, number>();
	const counted = (name: string) => async (original: () => Promise<{ default: (...args: unknown[]) => unknown }>) => {
		const icon = (await original()).default;
		return {
			default: (...args: unknown[]) => {
				drawn.set(name, (drawn.get(name) ?? 0) + 1);
				return icon(...args);
			}
		};
	};
	return { drawn, counted };
});
vi.mock('@lucide/svelte/icons/loader-circle', counted('loader-circle'));
vi.mock('@lucide/svelte/icons/circle-check', counted('circle-check'));
vi.mock('@lucide/svelte/icons/circle-question-mark', counted('circle-question-mark'));
vi.mock('$data', () => import('../data/test/data-module-stand-in'));
import { dataRoot } from '$data';
import ScenarioCardGrid from './ScenarioCardGrid.svelte';
import type { OverviewResults } from './solving';

afterEach(cleanup);

const RULES = 'dominio C1 [1, 7]\nAprobación: C1 >= 4';

describe('the scenario cards', () => {
	it('draw each status icon once, however many cards show it and change it', () => {
		dataRoot.activeId = 's1';
		const ids = Array.from({ length: 12 }, (_, n) => dataRoot.escenarios.create(undefined, `E${n}`, RULES));
		dataRoot.escenarios.create(undefined, 'Vacío', '');
		const props = { results: new Map() as OverviewResults, onSelect: () => {}, onCreate: () => {}, ramosSinEscenario: [] };
		const view = render(ScenarioCardGrid, { props });
		expect(document.querySelectorAll('[data-escenario] .spin')).toHaveLength(12);
		expect(document.querySelectorAll('[data-escenario] svg.lucide-loader-circle')).toHaveLength(12);

		view.rerender({ ...props, results: new Map(ids.map((id) => [id, { feasible: true, probability: 0.5 }])) });
		flushSync();
		const statuses = document.querySelectorAll('[data-escenario] .status svg.lucide-circle-check');
		expect(statuses).toHaveLength(12);
		expect(statuses[0].getAttribute('width')).toBe('14');
		expect(document.querySelectorAll('[data-escenario] .spin')).toHaveLength(0);
		expect(Object.fromEntries(drawn)).toEqual({ 'loader-circle': 1, 'circle-check': 1, 'circle-question-mark': 1 });
	});
});
