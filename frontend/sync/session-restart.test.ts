// A device killed right after its sign-in session was renewed, and started again later: what the
// session file held on disk at the kill is all the restarted device has.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { setInvoke, type InvokeFn } from '../native/invoke';
import { PersistentStore } from '../data/store';
import { createStoreStandIn } from '../data/test/store-stand-in';
import { AuthManager } from './auth-manager.svelte';
import { AUTH_STORE_FILE, AuthSessionStorage } from './auth-session-storage';
import { BackendClient } from './backend-client';
import { ANA, BASE, SESSION_KEY } from './test/signed-in-user';

const HOUR = 3600;

const json = (status: number, body: unknown) =>
	new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

/**
 * The sign-in service's refresh-token rotation as the local backend has it: a renewal replaces
 * the token, the replaced one still works for `graceSeconds`, and used after that it ends the
 * session (taken for stolen).
 */
function signInService(graceSeconds = 1) {
	const tokens = new Map<string, { replacedAt: number | null }>();
	let ended = false;
	let issued = 0;
	const session = () => {
		issued += 1;
		const refresh_token = `refresh-${issued}`;
		tokens.set(refresh_token, { replacedAt: null });
		const now = Math.floor(Date.now() / 1000);
		return { access_token: `access-${issued}`, token_type: 'bearer', expires_in: HOUR, expires_at: now + HOUR, refresh_token, user: ANA };
	};
	const refusal = (error_code: string) => json(400, { code: 400, error_code, msg: `Invalid Refresh Token: ${error_code}` });
	const fetch = (async (input: RequestInfo | URL, init?: RequestInit) => {
		const url = new URL(String(input));
		const route = `${init?.method ?? 'GET'} ${url.pathname}${url.search}`;
		if (route === 'POST /auth/v1/token?grant_type=refresh_token') {
			const { refresh_token } = JSON.parse(String(init?.body));
			const token = tokens.get(refresh_token);
			if (!token || ended) return refusal('refresh_token_not_found');
			if (token.replacedAt !== null && Date.now() - token.replacedAt > graceSeconds * 1000) {
				ended = true;
				return refusal('refresh_token_already_used');
			}
			token.replacedAt ??= Date.now();
			return json(200, session());
		}
		if (route === 'GET /auth/v1/user') {
			return ended ? json(403, { code: 403, error_code: 'session_not_found', msg: 'Session not found' }) : json(200, ANA);
		}
		return json(404, {});
	}) as typeof globalThis.fetch;
	return { fetch, session };
}

/**
 * A shell whose store files reach the disk only on an explicit save: the automatic write comes
 * 100 ms after the last change, and a kill before it loses what was set.
 */
async function shellWithDisk(authFile: Record<string, unknown>) {
	const shell = createStoreStandIn();
	const rid = await shell.invoke<number>('plugin:store|load', { path: AUTH_STORE_FILE });
	await shell.invoke('plugin:store|set_many', { rid, entries: Object.entries(authFile) });
	const disk = new Map<string, Record<string, unknown>>([[AUTH_STORE_FILE, structuredClone(authFile)]]);
	const paths = new Map<number, string>();
	const invoke = (async (cmd: string, args?: Record<string, unknown>) => {
		const answer = await shell.invoke(cmd, args);
		if (cmd === 'plugin:store|load') paths.set(answer as number, args?.path as string);
		if (cmd === 'plugin:store|save') {
			const path = paths.get(args?.rid as number)!;
			disk.set(path, shell.contents(path));
		}
		return answer;
	}) as InvokeFn;
	return { invoke, disk };
}

/** A device started on a session file: its manager once its start has ended, and its disk. */
async function startDevice(authFile: Record<string, unknown>, fetch: typeof globalThis.fetch) {
	const shell = await shellWithDisk(authFile);
	setInvoke(shell.invoke);
	const client = new BackendClient({ url: BASE, key: 'KEY', storage: new AuthSessionStorage(new PersistentStore(AUTH_STORE_FILE)), fetch });
	const choices: (string | null)[] = [];
	const manager = new AuthManager(client, async (user) => void choices.push(user?.id ?? null), async () => {});
	clients.push(client);
	await manager.start();
	return { manager, choices, disk: shell.disk };
}

const clients: BackendClient[] = [];

beforeEach(() => {
	vi.useFakeTimers({ toFake: ['Date'] });
	vi.setSystemTime(new Date('2026-12-16T08:00:00Z'));
});
afterEach(async () => {
	// Their renewal timers would reach the next test's shell.
	await Promise.all(clients.splice(0).map((client) => client.auth.stopAutoRefresh()));
	vi.useRealTimers();
	setInvoke(null);
});

describe('a restart right after a renewal', () => {
	test('finds on disk a refresh token the service still takes, and stays signed in', async () => {
		const service = signInService();
		// A session whose access token has run out: the start renews it.
		const expired = { ...service.session(), expires_at: Math.floor(Date.now() / 1000) - 1 };
		const first = await startDevice({ [SESSION_KEY]: JSON.stringify(expired) }, service.fetch);
		expect(first.manager.user?.id).toBe('user-ana');

		// Killed at once; started again two hours later, long past the replaced token's grace.
		const onDisk = first.disk.get(AUTH_STORE_FILE)!;
		vi.setSystemTime(Date.now() + 2 * HOUR * 1000);
		const second = await startDevice(onDisk, service.fetch);
		expect(second.manager.user?.id).toBe('user-ana');
		expect(second.choices[0]).toBe('user-ana');
		expect(JSON.parse(onDisk[SESSION_KEY] as string).refresh_token).not.toBe(expired.refresh_token);
	});
});
