import { afterEach, describe, expect, test, vi } from 'vitest';
import { AuthManager } from './auth-manager.svelte';
import { BackendClient } from './backend-client';
import { ANA, BASE, SESSION_KEY } from './test/signed-in-user';

const VERIFIER_KEY = `${SESSION_KEY}-code-verifier`;
const session = (user = ANA) => ({
	access_token: 'access-1',
	token_type: 'bearer',
	expires_in: 3600,
	expires_at: Math.floor(Date.now() / 1000) + 3600,
	refresh_token: 'refresh-1',
	user
});

const clients: BackendClient[] = [];
afterEach(async () => {
	vi.restoreAllMocks();
	// A signed-in client's renewal timer would go on ticking into later test files.
	await Promise.all(clients.splice(0).map((client) => client.auth.stopAutoRefresh()));
});

// The backend as a table of routes; every request is recorded as "METHOD path?query".
function setUp(stored: Record<string, unknown> = {}, routes: Record<string, () => Response> = {}) {
	const values = new Map(Object.entries(stored).map(([k, v]) => [k, JSON.stringify(v)]));
	const storage = {
		getItem: async (key: string) => values.get(key) ?? null,
		setItem: async (key: string, value: string) => void values.set(key, value),
		removeItem: async (key: string) => void values.delete(key)
	};
	const requests: string[] = [];
	const fetch = (async (input: RequestInfo | URL, init?: RequestInit) => {
		const url = new URL(String(input));
		const name = `${init?.method ?? 'GET'} ${url.pathname}${url.search}`;
		requests.push(name);
		const route = Object.keys(routes).find((r) => name.startsWith(r));
		return route ? routes[route]() : new Response('{}', { status: 404 });
	}) as typeof globalThis.fetch;
	const client = new BackendClient({ url: BASE, key: 'KEY', storage, fetch });
	clients.push(client);
	const choices: (string | null)[] = [];
	const opened: string[] = [];
	const manager = new AuthManager(
		client,
		async (user) => void choices.push(user?.id ?? null),
		async (url) => void opened.push(url)
	);
	return { client, manager, values, requests, choices, opened };
}

const json = (body: unknown, status = 200) => () =>
	new Response(body === null ? null : JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

describe('AuthManager start', () => {
	test('without a saved session: no request, signed out, the no-one adapter', async () => {
		const { manager, requests, choices } = setUp();
		expect(manager.isLoading).toBe(true);
		await manager.start();
		expect([manager.isLoading, manager.user, manager.isAuthenticated]).toEqual([false, null, false]);
		expect(requests).toEqual([]);
		expect(choices[0]).toBeNull();
	});

	test('with a saved session: the user from /user and the adapter for them', async () => {
		const { manager, requests, choices } = setUp({ [SESSION_KEY]: session() }, { 'GET /auth/v1/user': json(ANA) });
		await manager.start();
		expect(manager.user?.email).toBe('ana.rojas@uni.cl');
		expect(manager.isAuthenticated).toBe(true);
		expect(requests).toEqual(['GET /auth/v1/user']);
		expect(choices[0]).toBe('user-ana');
	});
});

test('a session file that cannot be read: signed out, loading ends', async () => {
	const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
	const { client, manager, choices } = setUp();
	vi.spyOn(client.auth, 'getUser').mockRejectedValue(new Error('store unavailable'));
	await manager.start();
	expect([manager.isLoading, manager.user, choices[0]]).toEqual([false, null, null]);
	expect(errors).toHaveBeenCalledWith('[AuthManager] user lookup error:', 'store unavailable');
});

describe('sign-in and sign-out', () => {
	test('loginWith opens the address; a second one leaves only the newer verifier', async () => {
		const { manager, values, opened, requests } = setUp();
		await manager.start();
		await manager.loginWith('github');
		const first = values.get(VERIFIER_KEY);
		await manager.loginWith('discord');
		expect(opened).toHaveLength(2);
		expect(opened[1]).toMatch(/\/auth\/v1\/authorize\?provider=discord&redirect_to=zelbora%3A%2F%2Fauth-callback&code_challenge=/);
		expect(values.get(VERIFIER_KEY)).not.toBe(first);
		expect([...values.keys()]).toEqual([VERIFIER_KEY]);
		expect(requests).toEqual([]);
	});

	test('the exchange signs in before it returns; the file keeps the session and no verifier', async () => {
		const { client, manager, values, choices, requests } = setUp({}, { 'POST /auth/v1/token?grant_type=pkce': json(session()) });
		await manager.start();
		await manager.loginWith('github');
		const { error } = await client.auth.exchangeCodeForSession('the-code');
		expect(error).toBeNull();
		expect(manager.user?.id).toBe('user-ana');
		expect(choices.at(-1)).toBe('user-ana');
		expect([...values.keys()]).toEqual([SESSION_KEY]);
		expect(requests).toEqual(['POST /auth/v1/token?grant_type=pkce']);
	});

	test('a failed exchange deletes the verifier and stays signed out', async () => {
		const { client, manager, values } = setUp({}, {
			'POST /auth/v1/token?grant_type=pkce': json({ code: 404, error_code: 'flow_state_not_found', msg: 'invalid flow state' }, 404)
		});
		await manager.start();
		await manager.loginWith('google');
		const { error } = await client.auth.exchangeCodeForSession('used-code');
		expect(error?.message).toMatch(/invalid flow state/);
		expect(manager.user).toBeNull();
		expect([...values.keys()]).toEqual([]);
	});

	test.each([
		['answered', json(null, 204)],
		['failing', () => new Response('{}', { status: 500 })]
	])('logout with the service %s: /logout?scope=global, nothing kept, signed out', async (_, answer) => {
		const { manager, values, requests, choices } = setUp({ [SESSION_KEY]: session() }, {
			'GET /auth/v1/user': json(ANA),
			'POST /auth/v1/logout': answer
		});
		vi.spyOn(console, 'error').mockImplementation(() => {});
		await manager.start();
		await manager.logout();
		expect(requests).toContain('POST /auth/v1/logout?scope=global');
		expect([...values.keys()]).toEqual([]);
		expect(manager.user).toBeNull();
		expect(choices.at(-1)).toBeNull();
	});
});

describe('deleteCloudData', () => {
	test.each([
		['succeeds: signed out', json(null, 204), true, null],
		['fails: logged, still signed in', json({ code: 'XX000', message: 'internal error' }, 500), false, 'user-ana']
	])('the procedure %s', async (_, answer, done, userAfter) => {
		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		const { manager, requests } = setUp({ [SESSION_KEY]: session() }, {
			'GET /auth/v1/user': json(ANA),
			'POST /rest/v1/rpc/delete_own_user': answer,
			'POST /auth/v1/logout': json(null, 204)
		});
		await manager.start();
		expect(await manager.deleteCloudData()).toBe(done);
		expect(manager.user?.id ?? null).toBe(userAfter);
		expect(requests.includes('POST /auth/v1/logout?scope=global')).toBe(done);
		expect(errors.mock.calls.length > 0).toBe(!done);
	});
});

describe('an account deleted elsewhere', () => {
	const gone = json({ code: 403, error_code: 'user_not_found', msg: 'User from sub claim in JWT does not exist' }, 403);
	const refused = json({ code: 'PGRST301', message: 'JWT names a user that does not exist' }, 401);

	test('found at start: signed out before any adapter for the user, the session file emptied', async () => {
		const { manager, values, choices, requests } = setUp({ [SESSION_KEY]: session() }, {
			'GET /auth/v1/user': gone,
			'POST /auth/v1/logout': gone
		});
		vi.spyOn(console, 'warn').mockImplementation(() => {});
		await manager.start();
		expect(manager.user).toBeNull();
		expect(choices).not.toContain('user-ana');
		expect([...values.keys()]).toEqual([]);
		expect(requests).toContain('POST /auth/v1/logout?scope=global');
	});

	test.each([
		['the service no longer knows the user: signed out', gone, null],
		['the user is there (a token refused for another reason): still signed in', json(ANA), 'user-ana'],
		['the service cannot be reached: still signed in', () => new Response('{}', { status: 503 }), 'user-ana']
	])('a table request refused while signed in, %s', async (_, userAnswer, userAfter) => {
		let deleted = false;
		const { client, manager, values, choices, requests } = setUp({ [SESSION_KEY]: session() }, {
			'GET /auth/v1/user': () => (deleted ? userAnswer() : json(ANA)()),
			'GET /rest/v1/user_sync_watermark': refused,
			'POST /auth/v1/logout': gone
		});
		vi.spyOn(console, 'warn').mockImplementation(() => {});
		await manager.start();
		deleted = true;
		// The refused request answers once the user was looked up and, if need be, signed out.
		const { failure } = await client.getWatermark('user-ana');
		expect(failure?.status).toBe(401);
		expect(requests.filter((r) => r === 'GET /auth/v1/user')).toHaveLength(2);
		expect(requests.includes('POST /auth/v1/logout?scope=global')).toBe(userAfter === null);
		expect(manager.user?.id ?? null).toBe(userAfter);
		expect(choices.at(-1)).toBe(userAfter);
		expect(values.has(SESSION_KEY)).toBe(userAfter !== null);
	});
});
