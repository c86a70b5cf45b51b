import { describe, expect, it, vi } from 'vitest';
import type { AuthUser } from '../sync/auth-manager.svelte';
import { AccountDeletion, DELETE_FAILED_MESSAGE, lastSyncText, settingsAccountView } from './account.svelte';

const user = (fields: Partial<AuthUser>) => ({ id: 'u1', app_metadata: {}, user_metadata: {}, aud: '', created_at: '', ...fields }) as AuthUser;

describe('settingsAccountView', () => {
	it.each([
		['full name first', user({ email: 'ana@x.cl', user_metadata: { full_name: 'Ana Pérez' } }), 'Ana Pérez', 'ana@x.cl'],
		['part before the at sign', user({ email: 'ana@x.cl' }), 'ana', 'ana@x.cl'],
		['neither: "Usuario", empty e-mail', user({}), 'Usuario', '']
	])('%s', (_case, u, name, email) => {
		const view = settingsAccountView(u);
		expect([view.name, view.email]).toEqual([name, email]);
	});

	it.each([
		[{}, 'github'],
		[{ provider: 'discord' }, 'discord']
	])('provider of %o is %s', (app_metadata, provider) => {
		expect(settingsAccountView(user({ app_metadata })).provider).toBe(provider);
	});
});

describe('lastSyncText', () => {
	it('null is "Nunca"', () => expect(lastSyncText(null)).toBe('Nunca'));
	it('a time is the local date and time text', () => expect(lastSyncText(0)).toBe(new Date(0).toLocaleString()));
});

describe('AccountDeletion', () => {
	it.each([
		['success closes and reloads', async () => true, false, null, 1],
		['a failure keeps the dialog open with the error', async () => false, true, DELETE_FAILED_MESSAGE, 0],
		['a thrown failure as well', async () => Promise.reject(new Error('red')), true, DELETE_FAILED_MESSAGE, 0]
	])('%s', async (_case, remove, open, error, reloads) => {
		vi.spyOn(console, 'error').mockImplementation(() => {});
		const reload = vi.fn();
		const deletion = new AccountDeletion(remove, reload);
		deletion.show();
		await deletion.confirm();
		expect([deletion.open, deletion.error, reload.mock.calls.length, deletion.running]).toEqual([open, error, reloads, false]);
	});

	it('runs the deletion once while it is pending and cannot be closed meanwhile', async () => {
		let finish!: (ok: boolean) => void;
		const remove = vi.fn(() => new Promise<boolean>((resolve) => (finish = resolve)));
		const deletion = new AccountDeletion(remove, () => {});
		deletion.show();
		const first = deletion.confirm();
		void deletion.confirm();
		deletion.close();
		expect([remove.mock.calls.length, deletion.open]).toEqual([1, true]);
		finish(true);
		await first;
	});

	it('reopening clears an earlier error', async () => {
		const deletion = new AccountDeletion(async () => false, () => {});
		deletion.show();
		await deletion.confirm();
		deletion.close();
		deletion.show();
		expect(deletion.error).toBeNull();
	});
});
