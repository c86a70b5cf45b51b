import { readFileSync } from 'node:fs';
import { afterEach, beforeEach, describe, expect, onTestFinished, test, vi } from 'vitest';
import { BackendClient, sessionStorageKey } from './backend-client';
import { FIXTURE_TIME, FIXTURE_TOKEN, FIXTURE_USER, ODD_ID, runClientScript } from './client-script';
import { BASE } from './test/signed-in-user';

// What the pinned clients send, with the answers of the local backend; its
// contract tests replay the same file.
const fixture: { request: Recorded; answer: { status: number; body: unknown } }[] = JSON.parse(
	readFileSync(new URL('../../backend/tests/fixtures/client-requests.json', import.meta.url), 'utf8')
);

interface Recorded {
	method: string;
	url: string;
	headers: Record<string, string>;
	body: unknown;
}

function memoryStorage(initial: Record<string, string> = {}) {
	const values = new Map(Object.entries(initial));
	return {
		values,
		getItem: async (key: string) => values.get(key) ?? null,
		setItem: async (key: string, value: string) => void values.set(key, value),
		removeItem: async (key: string) => void values.delete(key)
	};
}

const signedIn = () =>
	memoryStorage({
		'sb-127-auth-token': JSON.stringify({
			access_token: FIXTURE_TOKEN,
			token_type: 'bearer',
			expires_in: 3600,
			expires_at: Math.floor(Date.now() / 1000) + 3600,
			refresh_token: 'refresh',
			user: { id: FIXTURE_USER }
		})
	});

function recordingFetch(answer: (request: Recorded, index: number) => Response | Promise<Response>) {
	const requests: Recorded[] = [];
	const fetch = (async (input: RequestInfo | URL, init?: RequestInit) => {
		const headers: Record<string, string> = {};
		new Headers(init?.headers).forEach((value, key) => (headers[key] = value));
		const request = {
			method: init?.method ?? 'GET',
			url: String(input).replace(BASE, ''),
			headers,
			body: init?.body === undefined ? null : JSON.parse(String(init.body))
		};
		requests.push(request);
		return answer(request, requests.length - 1);
	}) as typeof globalThis.fetch;
	return { fetch, requests };
}

const json = (status: number, body: unknown) =>
	new Response(body === null ? null : JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

beforeEach(() => {
	vi.useFakeTimers({ toFake: ['Date'] });
	vi.setSystemTime(new Date(FIXTURE_TIME));
});
afterEach(() => vi.useRealTimers());

describe('table operations', () => {
	test('send the recorded requests and read their answers', async () => {
		const { fetch, requests } = recordingFetch((_, i) => json(fixture[i].answer.status, fixture[i].answer.body));
		const client = new BackendClient({ url: BASE, key: 'KEY', storage: signedIn(), fetch });
		const results = await runClientScript(client);

		expect(requests).toEqual(fixture.map((entry) => entry.request));
		const row = fixture[7].answer.body as unknown[];
		const changes = fixture[9].answer.body;
		// [operation, the value the caller reads] in the script's order.
		const expected: [string, unknown][] = [
			['getWatermark without a row', 0],
			['insertIfNew of a new key', { sequence: 1 }],
			['insertIfNew of an existing key', null],
			['bulkInsertIfNew, both new', { inserted: new Map([['t1', 3], ['t2', 4]]), alreadyExisted: [] }],
			['bulkInsertIfNew, one existing', { inserted: new Map([['t3', 6]]), alreadyExisted: ['t2'] }],
			['casUpdate at the known sequence', { sequence: 7 }],
			['casUpdate at a stale sequence', null],
			['getRow of an existing row', row[0]],
			['getRow of no row', null],
			['changesSince', changes],
			['getWatermark', 7],
			['legacy copies deletion', null],
			['account deletion', null]
		];
		expect(results.map((r, i) => [expected[i][0], r])).toEqual(
			expected.map(([name, value]) => [name, { value, failure: null }])
		);
	});

	test('an odd id is sent URL-encoded in filters and as is in bodies', () => {
		const patch = fixture[5].request;
		expect(new URL(patch.url, BASE).searchParams.get('entity_id')).toBe(`eq.${ODD_ID}`);
		expect(patch.url).toContain('entity_id=eq.S+1%2F%C3%A4%2Cx');
		expect((fixture[1].request.body as { entity_id: string }).entity_id).toBe(ODD_ID);
	});

	test('requests carry the key as token while no one is signed in', async () => {
		const { fetch, requests } = recordingFetch(() => json(200, []));
		const client = new BackendClient({ url: BASE, key: 'KEY', storage: memoryStorage(), fetch });
		await client.getWatermark('u');
		expect(requests[0].headers).toMatchObject({ apikey: 'KEY', authorization: 'Bearer KEY' });
	});

	test('a change query with a limit asks for that many rows at most', async () => {
		const { fetch, requests } = recordingFetch(() => json(200, []));
		const client = new BackendClient({ url: BASE, key: 'KEY', storage: signedIn(), fetch });
		await client.changesSince('u', 3, 5);
		expect(Object.fromEntries(new URL(requests[0].url, BASE).searchParams)).toEqual({
			select: '*',
			user_id: 'eq.u',
			sequence: 'gt.3',
			order: 'sequence.asc',
			limit: '5'
		});
	});

	test('an empty bulk list sends nothing', async () => {
		const { fetch, requests } = recordingFetch(() => json(201, []));
		const client = new BackendClient({ url: BASE, key: 'KEY', storage: signedIn(), fetch });
		expect(await client.bulkInsertIfNew('u', 's', 'ramos', [], 'd')).toEqual({
			value: { inserted: new Map(), alreadyExisted: [] },
			failure: null
		});
		expect(requests).toEqual([]);
	});

	const entries = [
		{ entityId: 'b', payload: 1 },
		{ entityId: 'a', payload: 2 },
		{ entityId: 'c', payload: 3 }
	];
	// A failed request gives the value an absent row gives, and says it failed.
	test.each([
		['getRow', (c: BackendClient) => c.getRow('u', 's', 'ramos', 'e'), null],
		['getWatermark', (c: BackendClient) => c.getWatermark('u'), 0],
		['changesSince', (c: BackendClient) => c.changesSince('u', 3), []],
		['casUpdate', (c: BackendClient) => c.casUpdate('u', 's', 'ramos', 'e', {}, 2, 'd'), null],
		['insertIfNew', (c: BackendClient) => c.insertIfNew('u', 's', 'ramos', 'e', {}, 'd'), null],
		[
			'bulkInsertIfNew',
			(c: BackendClient) => c.bulkInsertIfNew('u', 's', 'ramos', entries, 'd'),
			{ inserted: new Map(), alreadyExisted: ['b', 'a', 'c'] }
		],
		['account deletion', (c: BackendClient) => c.deleteOwnUser(), null],
		['legacy copies deletion', (c: BackendClient) => c.deleteLegacyBackups('u'), null]
	])('%s: a failure gives the absent value plus the failure', async (_, operation, absent) => {
		for (const [answer, failure] of [
			[() => json(500, { code: 'XX000', message: 'internal error' }), { message: 'internal error', code: 'XX000', status: 500 }],
			[() => json(401, { code: 'PGRST301', message: 'JWT expired' }), { message: 'JWT expired', code: 'PGRST301', status: 401 }]
		] as const) {
			const { fetch } = recordingFetch(answer);
			const client = new BackendClient({ url: BASE, key: 'KEY', storage: signedIn(), fetch });
			expect(await operation(client)).toEqual({ value: absent, failure });
		}
	});

	test('a network failure of a write is a failure too', async () => {
		const { fetch } = recordingFetch(() => Promise.reject(new TypeError('Load failed')));
		const client = new BackendClient({ url: BASE, key: 'KEY', storage: signedIn(), fetch });
		const result = await client.insertIfNew('u', 's', 'ramos', 'e', {}, 'd');
		expect(result.value).toBeNull();
		expect(result.failure?.message).toMatch(/Load failed/);
	});
});

describe('sign-in interface', () => {
	test('the session key is named after the first label of the host', () => {
		expect(sessionStorageKey(BASE)).toBe('sb-127-auth-token');
		expect(sessionStorageKey('https://abcdefgh.supabase.co')).toBe('sb-abcdefgh-auth-token');
	});

	test('signInWithOAuth stores a 112-digit verifier and answers the address without a request', async () => {
		const { fetch, requests } = recordingFetch(() => json(200, {}));
		const storage = memoryStorage();
		const client = new BackendClient({ url: BASE, key: 'KEY', storage, fetch });
		const { data, error } = await client.auth.signInWithOAuth({
			provider: 'github',
			options: { redirectTo: 'zelbora://auth-callback', skipBrowserRedirect: true }
		});
		expect(error).toBeNull();
		expect(data.url).toMatch(
			/^http:\/\/127\.0\.0\.1:54321\/auth\/v1\/authorize\?provider=github&redirect_to=zelbora%3A%2F%2Fauth-callback&code_challenge=[A-Za-z0-9_-]{43}&code_challenge_method=s256/
		);
		expect(JSON.parse(storage.values.get('sb-127-auth-token-code-verifier')!)).toMatch(/^[0-9a-f]{112}$/);
		expect(requests).toEqual([]);
	});
});

describe('code exchange', () => {
	const VERIFIER_KEY = 'sb-127-auth-token-code-verifier';
	const session = {
		access_token: FIXTURE_TOKEN,
		token_type: 'bearer',
		expires_in: 3600,
		refresh_token: 'refresh',
		user: { id: FIXTURE_USER, aud: 'authenticated', app_metadata: {}, user_metadata: {}, created_at: FIXTURE_TIME }
	};
	test.each([
		['refused by the service', () => json(400, { error: 'invalid_grant', error_description: 'Invalid code' })],
		['a server error', () => json(500, { message: 'boom' })],
		['no network', () => Promise.reject(new TypeError('Failed to fetch'))]
	])('a stray callback during a pending sign-in (%s) leaves the verifier; the genuine one signs in', async (_name, strayAnswer) => {
		// The auth library prints a request that found no network, and nothing else.
		const printed = vi.spyOn(console, 'error').mockImplementation(() => {});
		onTestFinished(() => printed.mockRestore());
		const { fetch, requests } = recordingFetch((request) =>
			(request.body as { auth_code?: string })?.auth_code === 'genuine' ? json(200, session) : strayAnswer()
		);
		const storage = memoryStorage();
		const client = new BackendClient({ url: BASE, key: 'KEY', storage, fetch });
		await client.auth.signInWithOAuth({ provider: 'github', options: { redirectTo: 'zelbora://auth-callback', skipBrowserRedirect: true } });
		const verifier = storage.values.get(VERIFIER_KEY);
		expect((await client.exchangeCodeForSession('stray')).error).not.toBeNull();
		expect(storage.values.get(VERIFIER_KEY)).toBe(verifier);
		expect((await client.exchangeCodeForSession('genuine')).error).toBeNull();
		expect(requests.map((r) => (r.body as { code_verifier?: string }).code_verifier)).toEqual([
			JSON.parse(verifier!),
			JSON.parse(verifier!)
		]);
		expect([storage.values.has(VERIFIER_KEY), storage.values.has('sb-127-auth-token')]).toEqual([false, true]);
		expect(printed.mock.calls.map(([error]) => String(error))).toEqual(_name === 'no network' ? ['TypeError: Failed to fetch'] : []);
	});

	test('a second sign-in started during a failing exchange keeps its own verifier', async () => {
		let release: () => void = () => {};
		const { fetch } = recordingFetch(() => new Promise<Response>((resolve) => (release = () => resolve(json(400, { error: 'invalid_grant' })))));
		const storage = memoryStorage();
		const client = new BackendClient({ url: BASE, key: 'KEY', storage, fetch });
		const start = () => client.auth.signInWithOAuth({ provider: 'github', options: { redirectTo: 'zelbora://auth-callback', skipBrowserRedirect: true } });
		await start();
		const exchange = client.exchangeCodeForSession('stray');
		await vi.waitFor(() => expect(release).not.toBe(undefined));
		await new Promise((r) => setTimeout(r, 0));
		await start();
		const newer = storage.values.get(VERIFIER_KEY);
		release();
		await exchange;
		expect(storage.values.get(VERIFIER_KEY)).toBe(newer);
	});
});
