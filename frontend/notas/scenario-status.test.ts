import { describe, expect, it } from 'vitest';
import { GUARANTEED_PROBABILITY, scenarioStatus } from './scenario-status';

describe('scenarioStatus', () => {
	it.each([
		['no result', null, 'Sin datos'],
		['undefined result', undefined, 'Sin datos'],
		['feasible, 0.99995', { feasible: true, probability: 0.99995 }, 'Garantizado'],
		['feasible, exactly the threshold', { feasible: true, probability: GUARANTEED_PROBABILITY }, 'Garantizado'],
		['feasible, 1', { feasible: true, probability: 1 }, 'Garantizado'],
		['feasible, 0.9998', { feasible: true, probability: 0.9998 }, 'Factible'],
		['feasible, 0', { feasible: true, probability: 0 }, 'Factible'],
		['infeasible', { feasible: false, probability: 0.2 }, 'No factible'],
		['infeasible despite probability 1', { feasible: false, probability: 1 }, 'No factible']
	] as const)('%s → %s', (_name, result, status) => {
		expect(scenarioStatus(result)).toBe(status);
	});

	it('guarantees from 0.9999', () => {
		expect(GUARANTEED_PROBABILITY).toBe(0.9999);
	});
});
