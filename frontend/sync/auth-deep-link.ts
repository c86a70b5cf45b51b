// The sign-in callback intake: the start-up link and both deep-link events,
// each turned into at most one code exchange. Only the `code` parameter is read;
// neither the address nor the code is ever logged.

export type ExchangeCode = (code: string) => Promise<{ error: unknown }>;
export type Invoke = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;
export type Listen = (event: string, handler: (event: { payload: unknown }) => void) => Promise<unknown>;

const describe = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class AuthDeepLinkIntake {
	/** The code whose exchange is running; a second delivery of it is dropped. */
	codeInFlight: string | null = null;

	constructor(private readonly exchangeCodeForSession: ExchangeCode) {}

	async handleAuthDeepLink(address: string): Promise<void> {
		let code: string | null;
		try {
			code = new URL(address).searchParams.get('code');
		} catch {
			// The parser's message may quote the address.
			throw new Error('the callback address could not be read');
		}
		if (!code || code === this.codeInFlight) return;
		this.codeInFlight = code;
		performance.mark('sign-in-callback');
		try {
			const { error } = await this.exchangeCodeForSession(code);
			performance.mark('sign-in-session');
			if (error) console.error('[deep-link] exchangeCodeForSession error:', describe(error));
		} finally {
			this.codeInFlight = null;
		}
	}

	/** Wires the three sources; called once the data root has loaded. Failures go to the console. */
	async wire(invoke: Invoke, listen: Listen): Promise<void> {
		const handle = (address: unknown) => {
			if (typeof address !== 'string') return;
			this.handleAuthDeepLink(address).catch((error) => console.error('[deep-link] error:', describe(error)));
		};
		const report = (what: string) => (error: unknown) => console.error(`[deep-link] ${what} error:`, describe(error));
		await Promise.all([
			invoke<string[] | null>('plugin:deep-link|get_current').then((links) => {
				if (Array.isArray(links)) handle(links[0]);
			}, report('get_current')),
			listen('deep-link://new-url', (event) => handle(Array.isArray(event.payload) ? event.payload[0] : undefined)).catch(
				report('listen deep-link://new-url')
			),
			listen('deep-link-received', (event) => handle(event.payload)).catch(report('listen deep-link-received'))
		]);
	}
}
