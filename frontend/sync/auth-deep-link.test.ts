import { afterEach, describe, expect, test, vi } from 'vitest';
import { AuthDeepLinkIntake, type Listen } from './auth-deep-link';

afterEach(() => vi.restoreAllMocks());

function logs() {
	const lines: string[] = [];
	const keep = (...args: unknown[]) => void lines.push(args.map(String).join(' '));
	vi.spyOn(console, 'error').mockImplementation(keep);
	vi.spyOn(console, 'warn').mockImplementation(keep);
	vi.spyOn(console, 'log').mockImplementation(keep);
	vi.spyOn(console, 'info').mockImplementation(keep);
	return lines;
}

// An exchange that stays open until released, and records its codes.
function pendingExchange(answer: { error: unknown } = { error: null }) {
	const codes: string[] = [];
	let release = () => {};
	const exchange = (code: string) => {
		codes.push(code);
		return new Promise<{ error: unknown }>((done) => (release = () => done(answer)));
	};
	return { codes, exchange, release: () => release() };
}

const CALLBACK = 'zelbora://auth-callback?code=c0de-SECRET';

describe('handleAuthDeepLink', () => {
	test.each([
		['a callback with a code', [CALLBACK], ['c0de-SECRET']],
		['a repeat while the first is in flight', [CALLBACK, CALLBACK], ['c0de-SECRET']],
		['only the code is read: other scheme and path', ['https://x.test/otra?code=c0de-SECRET&state=1'], ['c0de-SECRET']],
		['no code', ['zelbora://auth-callback?error=access_denied'], []],
		['an empty code', ['zelbora://auth-callback?code='], []]
	])('%s', async (_, addresses, exchanged) => {
		const lines = logs();
		const { codes, exchange, release } = pendingExchange();
		const intake = new AuthDeepLinkIntake(exchange);
		const calls = addresses.map((a) => intake.handleAuthDeepLink(a));
		release();
		await Promise.all(calls);
		expect(codes).toEqual(exchanged);
		expect(intake.codeInFlight).toBeNull();
		expect(lines).toEqual([]);
	});

	test('an unparsable address fails without quoting it, and exchanges nothing', async () => {
		const lines = logs();
		const { codes, exchange } = pendingExchange();
		const intake = new AuthDeepLinkIntake(exchange);
		await expect(intake.handleAuthDeepLink('not an address code=c0de-SECRET')).rejects.toThrow(/could not be read/);
		expect(codes).toEqual([]);
		expect(lines).toEqual([]);
	});

	test('a failed exchange is logged without the code; the same code later is exchanged again', async () => {
		const lines = logs();
		const { codes, exchange, release } = pendingExchange({ error: new Error('invalid flow state') });
		const intake = new AuthDeepLinkIntake(exchange);
		const first = intake.handleAuthDeepLink(CALLBACK);
		release();
		await first;
		const second = intake.handleAuthDeepLink(CALLBACK);
		release();
		await second;
		expect(codes).toEqual(['c0de-SECRET', 'c0de-SECRET']);
		expect(lines).toEqual([
			'[deep-link] exchangeCodeForSession error: invalid flow state',
			'[deep-link] exchangeCodeForSession error: invalid flow state'
		]);
		expect(lines.join('\n')).not.toContain('SECRET');
	});
});

describe('wiring', () => {
	test('the start-up link and both events reach one exchange per code', async () => {
		const lines = logs();
		const { codes, exchange, release } = pendingExchange();
		const intake = new AuthDeepLinkIntake(exchange);
		const handlers = new Map<string, (event: { payload: unknown }) => void>();
		const listen: Listen = async (event, handler) => void handlers.set(event, handler);
		const invoke = async <T>(cmd: string) => (cmd === 'plugin:deep-link|get_current' ? [CALLBACK] : null) as T;
		await intake.wire(invoke, listen);
		expect([...handlers.keys()].sort()).toEqual(['deep-link-received', 'deep-link://new-url']);
		// A later launch raises both events one right after the other.
		handlers.get('deep-link://new-url')!({ payload: ['zelbora://auth-callback?code=second'] });
		handlers.get('deep-link-received')!({ payload: 'zelbora://auth-callback?code=second' });
		release();
		await vi.waitFor(() => expect(intake.codeInFlight).toBeNull());
		expect(codes).toEqual(['c0de-SECRET', 'second']);
		expect(lines).toEqual([]);
	});

	test('failing sources are logged and the others still work', async () => {
		const lines = logs();
		const { codes, exchange } = pendingExchange();
		const intake = new AuthDeepLinkIntake(exchange);
		const handlers = new Map<string, (event: { payload: unknown }) => void>();
		const listen: Listen = async (event, handler) => {
			if (event === 'deep-link://new-url') throw 'Command plugin:event|listen not allowed by ACL';
			handlers.set(event, handler);
		};
		const invoke = async <T>() => Promise.reject<T>('Command plugin:deep-link|get_current not found');
		await intake.wire(invoke, listen);
		handlers.get('deep-link-received')!({ payload: 'zelbora://x?code=later' });
		expect(codes).toEqual(['later']);
		// The sources are asked side by side: their failures come in either order.
		expect([...lines].sort()).toEqual([
			'[deep-link] get_current error: Command plugin:deep-link|get_current not found',
			'[deep-link] listen deep-link://new-url error: Command plugin:event|listen not allowed by ACL'
		]);
	});
});
