// The one client of the hosted backend: its sign-in interface (`auth`, a
// GoTrueClient on base + "/auth/v1", PKCE) and the table operations of the sync
// engine over its table interface (PostgREST on base + "/rest/v1").
//
// Table operations never throw. Each answers { value, failure }: `value` is what
// an absent row gives when the request failed (null, 0, [] ...), and `failure`
// says that it failed, so the sync engine can tell an outage from a missing row
// and try again.
import { GoTrueClient, type SupportedStorage } from '@supabase/auth-js';
import { PostgrestClient } from '@supabase/postgrest-js';

export type SyncedFeature = 'semesters' | 'ramos' | 'schedule' | 'escenarios' | 'todos';

/** A row of `sync_entities`; `sequence` is given by the server on every write. */
export interface SyncRow {
	user_id: string;
	semester_id: string;
	feature: SyncedFeature;
	entity_id: string;
	/** The record in its stored form; null marks a deleted entity (a tombstone). */
	payload: unknown;
	device_id: string;
	updated_at: string;
	sequence: number;
}

export interface TableFailure {
	message: string;
	code: string | null;
	status: number | null;
}

export interface TableResult<T> {
	value: T;
	failure: TableFailure | null;
}

export interface BulkEntry {
	entityId: string;
	payload: unknown;
}

export interface BulkInsertResult {
	/** entity_id -> sequence of the rows the server inserted. */
	inserted: Map<string, number>;
	/** Entity ids of the entries that were not inserted, in entry order. */
	alreadyExisted: string[];
}

export interface BackendClientOptions {
	url: string;
	key: string;
	storage: SupportedStorage;
	fetch?: typeof fetch;
}

const ROW_KEY = 'user_id,semester_id,feature,entity_id';

/** The session's key in the session storage: "sb-" + first label of the host + "-auth-token". */
export function sessionStorageKey(url: string): string {
	return `sb-${new URL(url).hostname.split('.')[0]}-auth-token`;
}

interface PostgrestAnswer<T> {
	data: T | null;
	error: { message?: string; code?: string } | null;
	status: number;
}

function resultOf<T, V>(answer: PostgrestAnswer<T>, read: (data: T | null) => V): TableResult<V> {
	if (answer.error) {
		const failure = {
			message: answer.error.message ?? 'request failed',
			code: answer.error.code || null,
			status: answer.status || null
		};
		return { value: read(null), failure };
	}
	return { value: read(answer.data), failure: null };
}

export class BackendClient {
	readonly auth: GoTrueClient;
	private readonly tables: PostgrestClient;
	private readonly storage: SupportedStorage;
	private readonly sessionKey: string;
	/** While an exchange runs, the sign-in client's own removal of the verifier is held back. */
	private holdVerifier = false;
	private exchanges: Promise<unknown> = Promise.resolve();
	private tokenRefused: (() => Promise<void>) | null = null;

	constructor({ url, key, storage, fetch: baseFetch = (...args) => globalThis.fetch(...args) }: BackendClientOptions) {
		const base = url.replace(/\/+$/, '');
		this.storage = storage;
		this.sessionKey = sessionStorageKey(base);
		const verifierKey = this.verifierKey;
		const guarded: SupportedStorage = {
			getItem: (name) => storage.getItem(name),
			setItem: (name, value) => storage.setItem(name, value),
			removeItem: (name) => (name === verifierKey && this.holdVerifier ? undefined : storage.removeItem(name))
		};
		this.auth = new GoTrueClient({
			url: `${base}/auth/v1`,
			headers: { apikey: key, Authorization: `Bearer ${key}` },
			storageKey: this.sessionKey,
			storage: guarded,
			flowType: 'pkce',
			detectSessionInUrl: false,
			autoRefreshToken: true,
			persistSession: true,
			fetch: baseFetch
		});
		// Each table request carries the current session's token (renewed first when
		// it ran out), or the key while no one is signed in.
		const withToken: typeof fetch = async (input, init) => {
			const { data } = await this.auth.getSession();
			const headers = new Headers(init?.headers);
			headers.set('apikey', key);
			headers.set('Authorization', `Bearer ${data.session?.access_token ?? key}`);
			const response = await baseFetch(input, { ...init, headers });
			// Answered once the listener is done: a request refused for an account gone from the
			// service returns to a device signed out already.
			if (response.status === 401 && data.session) await this.tokenRefused?.();
			return response;
		};
		this.tables = new PostgrestClient(`${base}/rest/v1`, { fetch: withToken });
	}

	/** Called whenever the table interface refuses the signed-in user's token (401). */
	onTokenRefused(listener: () => Promise<void>): void {
		this.tokenRefused = listener;
	}

	private get verifierKey(): string {
		return `${this.sessionKey}-code-verifier`;
	}

	/**
	 * Exchanges a callback's code, one exchange at a time. The pending sign-in's verifier goes
	 * only when an exchange succeeds: a stray or forged callback that fails would otherwise
	 * leave the genuine callback nothing to exchange with.
	 */
	exchangeCodeForSession(code: string): ReturnType<GoTrueClient['exchangeCodeForSession']> {
		const run = this.exchanges.then(async () => {
			const verifier = await this.storage.getItem(this.verifierKey);
			this.holdVerifier = true;
			let answer: Awaited<ReturnType<GoTrueClient['exchangeCodeForSession']>>;
			try {
				answer = await this.auth.exchangeCodeForSession(code);
			} finally {
				this.holdVerifier = false;
			}
			// A sign-in started meanwhile stored a verifier of its own, which stays.
			if (!answer.error && verifier !== null && (await this.storage.getItem(this.verifierKey)) === verifier) {
				await this.storage.removeItem(this.verifierKey);
			}
			return answer;
		});
		this.exchanges = run.catch(() => undefined);
		return run;
	}

	/**
	 * Signs out everywhere (POST /logout?scope=global). The local session goes
	 * whatever the service answers: the pinned client keeps it when the call
	 * fails (no network), and then announces nothing, which the answer's
	 * `error` tells the caller.
	 */
	async signOut(): Promise<{ error: Error | null }> {
		const { error } = await this.auth.signOut({ scope: 'global' });
		if (error) {
			for (const suffix of ['', '-code-verifier', '-user']) await this.storage.removeItem(this.sessionKey + suffix);
		}
		return { error };
	}

	private rowKey(query: any, userId: string, semesterId: string, feature: SyncedFeature, entityId: string) {
		return query.eq('user_id', userId).eq('semester_id', semesterId).eq('feature', feature).eq('entity_id', entityId);
	}

	/** The row with all columns, or null. */
	async getRow(userId: string, semesterId: string, feature: SyncedFeature, entityId: string): Promise<TableResult<SyncRow | null>> {
		const query = this.tables.from('sync_entities').select('*');
		const answer = await this.rowKey(query, userId, semesterId, feature, entityId).maybeSingle();
		return resultOf(answer, (data) => (data as SyncRow | null) ?? null);
	}

	/** The user's `max_sequence`, 0 without a row. */
	async getWatermark(userId: string): Promise<TableResult<number>> {
		const answer = await this.tables.from('user_sync_watermark').select('max_sequence').eq('user_id', userId).maybeSingle();
		return resultOf(answer, (data) => Number((data as { max_sequence?: number } | null)?.max_sequence ?? 0));
	}

	/** The user's rows above `watermark`, ascending by sequence; at most `limit` of them when given. */
	async changesSince(userId: string, watermark: number, limit?: number): Promise<TableResult<SyncRow[]>> {
		const query = this.tables
			.from('sync_entities')
			.select('*')
			.eq('user_id', userId)
			.gt('sequence', watermark)
			.order('sequence', { ascending: true });
		const answer = await (limit === undefined ? query : query.limit(limit));
		return resultOf(answer, (data) => (data as SyncRow[] | null) ?? []);
	}

	/** Writes the payload only while the row still has `lastKnownSequence`; the new sequence, or null. */
	async casUpdate(
		userId: string,
		semesterId: string,
		feature: SyncedFeature,
		entityId: string,
		payload: unknown,
		lastKnownSequence: number,
		deviceId: string
	): Promise<TableResult<{ sequence: number } | null>> {
		const query = this.tables
			.from('sync_entities')
			.update({ payload, device_id: deviceId, updated_at: new Date().toISOString() });
		const answer = await this.rowKey(query, userId, semesterId, feature, entityId)
			.eq('sequence', lastKnownSequence)
			.select('sequence')
			.maybeSingle();
		return resultOf(answer, (data) => (data as { sequence: number } | null) ?? null);
	}

	/** Inserts the row unless one with its key exists (left untouched); the new sequence, or null. */
	async insertIfNew(
		userId: string,
		semesterId: string,
		feature: SyncedFeature,
		entityId: string,
		payload: unknown,
		deviceId: string
	): Promise<TableResult<{ sequence: number } | null>> {
		const row = this.newRow(userId, semesterId, feature, entityId, payload, deviceId);
		const answer = await this.tables
			.from('sync_entities')
			.upsert(row, { onConflict: ROW_KEY, ignoreDuplicates: true })
			.select('sequence')
			.maybeSingle();
		return resultOf(answer, (data) => (data as { sequence: number } | null) ?? null);
	}

	/** `insertIfNew` for many entries in one request; an empty list sends none. */
	async bulkInsertIfNew(
		userId: string,
		semesterId: string,
		feature: SyncedFeature,
		entries: BulkEntry[],
		deviceId: string
	): Promise<TableResult<BulkInsertResult>> {
		if (entries.length === 0) return { value: { inserted: new Map(), alreadyExisted: [] }, failure: null };
		const rows = entries.map((e) => this.newRow(userId, semesterId, feature, e.entityId, e.payload, deviceId));
		const answer = await this.tables
			.from('sync_entities')
			.upsert(rows, { onConflict: ROW_KEY, ignoreDuplicates: true })
			.select('entity_id,sequence');
		return resultOf(answer, (data) => {
			const inserted = new Map<string, number>();
			for (const r of (data as { entity_id: string; sequence: number }[] | null) ?? []) inserted.set(r.entity_id, r.sequence);
			return { inserted, alreadyExisted: entries.map((e) => e.entityId).filter((id) => !inserted.has(id)) };
		});
	}

	/** Deletes the signed-in user's account and cloud data (the procedure `delete_own_user`). */
	async deleteOwnUser(): Promise<TableResult<null>> {
		const answer = await this.tables.rpc('delete_own_user', {});
		return resultOf(answer, () => null);
	}

	/** Deletes the user's rows of the previous version's `backups`. */
	async deleteLegacyBackups(userId: string): Promise<TableResult<null>> {
		const answer = await this.tables.from('backups').delete().eq('user_id', userId);
		return resultOf(answer, () => null);
	}

	private newRow(userId: string, semesterId: string, feature: SyncedFeature, entityId: string, payload: unknown, deviceId: string) {
		return {
			user_id: userId,
			semester_id: semesterId,
			feature,
			entity_id: entityId,
			payload,
			device_id: deviceId,
			updated_at: new Date().toISOString()
		};
	}
}
