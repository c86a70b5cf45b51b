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

/**
 * A probability as a whole per cent, halves upward: "29%" for 0.285. Results carry four decimals,
 * so the value is counted in ten-thousandths first; 0.285 * 100 is 28.499999999999996.
 */
export function wholePercentText(probability: number): string {
	const tenThousandths = Math.round(probability * 10_000);
	return `${Math.floor((tenThousandths + 50) / 100)}%`;
}
