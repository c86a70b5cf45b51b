// The account's side of the device's sync bookkeeping: the outbox of changes made here that have
// not reached the account, and the bookkeeping of other accounts that signed in here, set aside.
import { STORE_KEY_CODES } from '../data/store';
import {
	asideKey,
	isAccountKey,
	asideUser,
	lksPayloadKey,
	lksSeqKey,
	OUTBOX_KEY,
	SYNC_USER_KEY,
	type EntityRef
} from './bookkeeping-keys';
import type { KeyValueStore } from './merge';

export interface BookkeepingStore extends KeyValueStore {
	keys(): Promise<string[]>;
	/** Writes many keys in one call, in order. */
	saveMany(entries: [string, unknown][]): Promise<unknown>;
}

/** One change waiting to be sent: the entity, and whether this device deleted it. */
export interface OutboxEntry extends EntityRef {
	deleted: boolean;
}

/** Another account's keys, as set aside: key to value. */
type Aside = Record<string, unknown>;

export const sameRef = (a: EntityRef) => (b: EntityRef) =>
	a.semesterId === b.semesterId && a.feature === b.feature && a.entityId === b.entityId;

const isRecord = (value: unknown): value is Record<string, unknown> =>
	typeof value === 'object' && value !== null && !Array.isArray(value);

/** Entries of a stored outbox; one written before deletions were marked is a list of references. */
function outboxOf(value: unknown): OutboxEntry[] {
	if (!Array.isArray(value)) return [];
	return value
		.filter((entry): entry is OutboxEntry => isRecord(entry) && typeof entry.semesterId === 'string' && typeof entry.entityId === 'string' && typeof entry.feature === 'string')
		.map(({ semesterId, feature, entityId, deleted }) => ({ semesterId, feature, entityId, deleted: deleted === true }));
}

/** Which account, set aside, a record (or its semester) was synced with. */
export interface Elsewhere {
	userId: string;
	/** The record itself was synced with it, not only its semester. */
	record: boolean;
}

export class SyncBookkeeping {
	private outbox: OutboxEntry[] = [];
	/** The last known sequence keys above 0 of each account set aside. */
	private asideSynced = new Map<string, Set<string>>();
	private loading: Promise<void> | null = null;

	constructor(private readonly store: BookkeepingStore) {}

	/** Reads the outbox and the accounts set aside, once; `reload` reads them again. */
	load(): Promise<void> {
		this.loading ??= this.read();
		return this.loading;
	}

	/** After the file changed under the bookkeeping (cleared, another account adopted). */
	reload(): Promise<void> {
		this.loading = this.read();
		return this.loading;
	}

	private async read(): Promise<void> {
		this.outbox = outboxOf(await this.store.get(OUTBOX_KEY));
		this.asideSynced = new Map();
		for (const key of await this.store.keys()) {
			const userId = asideUser(key);
			if (userId === null) continue;
			const aside = await this.store.get<Aside>(key);
			if (!isRecord(aside)) continue;
			// Of its keys only the sequences hold numbers; those above 0 name what it synced.
			const synced = new Set(Object.keys(aside).filter((k) => typeof aside[k] === 'number' && (aside[k] as number) > 0));
			this.asideSynced.set(userId, synced);
		}
	}

	/** The changes waiting, in the order they were made. */
	get pending(): readonly OutboxEntry[] {
		return this.outbox;
	}

	holds(ref: EntityRef): boolean {
		return this.outbox.some(sameRef(ref));
	}

	/** Records a change; a later change of the same entity takes the earlier one's place at the end. */
	async record(entry: OutboxEntry): Promise<void> {
		await this.load();
		this.outbox = [...this.outbox.filter((other) => !sameRef(entry)(other)), { ...entry }];
		await this.store.save(OUTBOX_KEY, this.outbox);
	}

	async recordAll(entries: readonly OutboxEntry[]): Promise<void> {
		if (entries.length === 0) return;
		await this.load();
		this.outbox = [...this.outbox.filter((other) => !entries.some((entry) => sameRef(entry)(other))), ...entries.map((entry) => ({ ...entry }))];
		await this.store.save(OUTBOX_KEY, this.outbox);
	}

	/** Takes entities out of the outbox: sent, or nothing to send. */
	async sent(refs: readonly EntityRef[]): Promise<void> {
		if (this.outbox.length === 0) return;
		const left = this.outbox.filter((other) => !refs.some((ref) => sameRef(ref)(other)));
		if (left.length === this.outbox.length) return;
		this.outbox = left;
		await this.store.save(OUTBOX_KEY, this.outbox);
	}

	/** The account set aside that the record, or its semester, was synced with; null when none was. */
	async elsewhere({ semesterId, feature, entityId }: EntityRef): Promise<Elsewhere | null> {
		await this.load();
		const own = lksSeqKey(semesterId, feature, entityId);
		const semester = lksSeqKey(semesterId, 'semesters', semesterId);
		for (const [userId, synced] of this.asideSynced) {
			if (synced.has(own)) return { userId, record: true };
			if (synced.has(semester)) return { userId, record: false };
		}
		return null;
	}

	/** Records a change of a record synced with an account set aside, for that account's next sign-in. */
	async recordFor(userId: string, entry: OutboxEntry): Promise<void> {
		const key = asideKey(userId);
		const aside = (await this.store.get<Aside>(key)) ?? {};
		const outbox = outboxOf(aside[OUTBOX_KEY]).filter((other) => !sameRef(entry)(other));
		aside[OUTBOX_KEY] = [...outbox, { ...entry }];
		await this.store.save(key, aside);
	}

	/**
	 * Makes the device's bookkeeping that of this user: another account's keys are set aside
	 * (written aside before they are removed), and this user's, set aside earlier, come back.
	 * For the first account, the semesters "pushed" while signed out by an older version go.
	 * Answers whether the account changed.
	 */
	async adopt(userId: string): Promise<boolean> {
		const owner = await this.store.get<string>(SYNC_USER_KEY);
		if (owner === userId) {
			await this.load();
			return false;
		}
		if (owner === null) {
			// No account's keys to look for: a read of the one key spares listing the file.
			if ((await this.store.get(STORE_KEY_CODES.pushed)) !== null) await this.store.remove(STORE_KEY_CODES.pushed);
		} else {
			const keys = (await this.store.keys()).filter(isAccountKey);
			const aside: Aside = {};
			for (const key of keys) aside[key] = await this.store.get(key);
			await this.store.save(asideKey(owner), aside);
			for (const key of keys) await this.store.remove(key);
		}
		const back = await this.store.get<Aside>(asideKey(userId));
		if (isRecord(back)) {
			await this.store.saveMany(Object.entries(back));
			await this.store.remove(asideKey(userId));
		}
		await this.store.save(SYNC_USER_KEY, userId);
		await this.reload();
		return true;
	}
}

/** The last server sequence known for an entity; 0 when never synced. */
export async function knownSequence(store: KeyValueStore, semesterId: string, feature: string, entityId: string): Promise<number> {
	return (await store.get<number>(lksSeqKey(semesterId, feature, entityId))) ?? 0;
}

/** The entity's payload as last synced: the merge base; null when none is known. */
export function knownPayload(store: KeyValueStore, semesterId: string, feature: string, entityId: string): Promise<unknown> {
	return store.get(lksPayloadKey(semesterId, feature, entityId));
}
