// Opens a scenario on the lab web site, packed into the address's "share" parameter.
import { dataRoot, runtimeSettings, type Escenario } from '$data';
import { openExternal } from '$native';

/** Used when the build names no lab site. */
export const DEFAULT_LAB_URL = 'https://lab.zelbora.app';

export interface SharePayload {
	id: string;
	name: string;
	scriptRaw: string;
	variables: Record<string, number>;
	modo: 'script';
	activeStatementRaw: '';
	date: string;
}

export function sharePayload(scenario: Escenario, date: string): SharePayload {
	// Built from entries, so any variable name stays an ordinary own key.
	const variables = Object.fromEntries(
		Object.entries(scenario.variableEntries).filter((entry): entry is [string, number] => entry[1] !== null)
	);
	return { id: scenario.id, name: scenario.name, scriptRaw: scenario.scriptRaw, variables, modo: 'script', activeStatementRaw: '', date };
}

/** Compact JSON, UTF-8, base64url without padding. */
export function encodeSharePayload(payload: SharePayload): string {
	const bytes = new TextEncoder().encode(JSON.stringify(payload));
	let binary = '';
	for (const byte of bytes) binary += String.fromCharCode(byte);
	return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

export function labAddress(payload: SharePayload): string {
	return `${runtimeSettings().zelboraLabUrl || DEFAULT_LAB_URL}?share=${encodeSharePayload(payload)}`;
}

/** `date` is the real moment of the click, never the developer clock. */
export async function exportToLab(selectedId: string | null, date: string = new Date().toISOString()): Promise<void> {
	const scenario = selectedId ? dataRoot.escenarios.get(selectedId) : undefined;
	if (!scenario) return;
	try {
		await openExternal(labAddress(sharePayload(scenario, date)));
	} catch {
		// The opener's failure is not shown.
	}
}
