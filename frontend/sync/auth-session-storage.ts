// The backend client's session storage: an in-memory map in front of the store
// file "zelbora-auth.json". Values are JSON texts written by the client (the
// session under "sb-…-auth-token", the PKCE verifier under "…-code-verifier");
// a value set is written to disk before `setItem` resolves.
import type { PersistentStore } from '../data/store';

export const AUTH_STORE_FILE = 'zelbora-auth.json';

export class AuthSessionStorage {
	private readonly values = new Map<string, string>();
	// Keys written or removed since the fill began: the fill must not bring back their old values.
	private readonly touched = new Set<string>();
	private fill: Promise<void> | null = null;

	constructor(private readonly store: PersistentStore) {}

	async getItem(key: string): Promise<string | null> {
		const known = this.values.get(key);
		if (known !== undefined) return known;
		await this.filled();
		const filled = this.values.get(key);
		if (filled !== undefined) return filled;
		if (this.touched.has(key)) return null;
		const value = await this.store.get<string>(key);
		if (value !== null && !this.touched.has(key)) this.values.set(key, value);
		return value;
	}

	async setItem(key: string, value: string): Promise<void> {
		this.values.set(key, value);
		this.touched.add(key);
		await this.filled();
		await this.store.save(key, value);
		// On disk before the client goes on: the server has just replaced the refresh token this
		// value succeeds, and a restart must not find the replaced one in the file.
		await this.store.flush();
	}

	async removeItem(key: string): Promise<void> {
		this.values.delete(key);
		this.touched.add(key);
		await this.filled();
		await this.store.remove(key);
	}

	// Once: every value of the file into the map; concurrent first uses share it.
	private filled(): Promise<void> {
		this.fill ??= (async () => {
			for (const key of await this.store.keys()) {
				const value = await this.store.get<string>(key);
				if (value !== null && !this.touched.has(key)) this.values.set(key, value);
			}
		})();
		return this.fill;
	}
}
