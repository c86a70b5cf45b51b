export const DEFAULT_POLL_INTERVAL_MS = 10000;

/** The poll interval from its setting's text: its leading digits in ms; missing, unreadable or 0 gives 10 s. */
export function pollIntervalFrom(text: string | null | undefined): number {
	const digits = /^\d+/.exec(text ?? '')?.[0];
	const ms = digits ? Number.parseInt(digits, 10) : 0;
	return ms > 0 ? ms : DEFAULT_POLL_INTERVAL_MS;
}
