// A fixed run of every table operation for one fresh user, shared by the client's
// tests and the recorded fixture that the backend's contract tests replay.
import type { BackendClient } from './backend-client';

export const FIXTURE_USER = 'USER_A';
export const FIXTURE_TOKEN = 'TOKEN_A';
export const FIXTURE_TIME = '2026-01-02T03:04:05.678Z';
export const ODD_ID = 'S 1/ä,x';

export async function runClientScript(client: BackendClient) {
	const u = FIXTURE_USER;
	return [
		await client.getWatermark(u),
		await client.insertIfNew(u, 'sem-1', 'ramos', ODD_ID, { name: 'Cálculo', color: '#3b82f6' }, 'dev-1'),
		await client.insertIfNew(u, 'sem-1', 'ramos', ODD_ID, { name: 'Otro' }, 'dev-1'),
		await client.bulkInsertIfNew(u, 'sem-1', 'todos', [{ entityId: 't1', payload: { text: 'uno' } }, { entityId: 't2', payload: null }], 'dev-1'),
		await client.bulkInsertIfNew(u, 'sem-1', 'todos', [{ entityId: 't2', payload: { text: 'dos' } }, { entityId: 't3', payload: { text: 'tres' } }], 'dev-2'),
		await client.casUpdate(u, 'sem-1', 'ramos', ODD_ID, { name: 'Cálculo II', color: '#3b82f6' }, 1, 'dev-2'),
		await client.casUpdate(u, 'sem-1', 'ramos', ODD_ID, { name: 'Viejo' }, 1, 'dev-1'),
		await client.getRow(u, 'sem-1', 'ramos', ODD_ID),
		await client.getRow(u, 'sem-1', 'ramos', 'nada'),
		await client.changesSince(u, 4),
		await client.getWatermark(u),
		await client.deleteLegacyBackups(u),
		await client.deleteOwnUser()
	];
}
