import { cleanup, render } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

// The card reads the signed-in user and the sync status only.
vi.mock('$data', () => ({
	authManager: {
		isLoading: false,
		user: { id: 'u1', email: 'ana@example.com', app_metadata: { provider: 'github' }, user_metadata: {} },
		logout: () => {}
	},
	syncRouter: { status: 'synced', lastSyncAt: null }
}));
import AccountCard from './AccountCard.svelte';

afterEach(cleanup);

describe('AccountCard signed in', () => {
	it('names the provider after "Conectado vía " with its space', () => {
		const { container } = render(AccountCard);
		expect(container.querySelector('.provider-badge')?.textContent).toBe('Conectado vía github');
	});
});
