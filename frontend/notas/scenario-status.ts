import type { EscenarioResult } from '$data';

/** A feasible result at least this likely to pass counts as guaranteed. */
export const GUARANTEED_PROBABILITY = 0.9999;

export type ScenarioStatus = 'Sin datos' | 'Garantizado' | 'Factible' | 'No factible';

/** The status a scenario's last result reads as, shared by every page that shows one. */
export function scenarioStatus(
	result: Pick<EscenarioResult, 'feasible' | 'probability'> | null | undefined
): ScenarioStatus {
	if (!result) return 'Sin datos';
	if (!result.feasible) return 'No factible';
	return result.probability >= GUARANTEED_PROBABILITY ? 'Garantizado' : 'Factible';
}
