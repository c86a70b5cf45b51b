import { describe, expect, it, vi } from 'vitest';
import { LegacyDecision, type LegacyBackend } from './legacy-decision.svelte';

function fakes(user: { id: string } | null, failing: 'getUser' | 'deleteLegacyBackups' | null = null) {
	const calls: string[] = [];
	const step = (name: string) => async (arg?: string) => {
		calls.push(arg ? `${name} ${arg}` : name);
		if (failing === name) throw new Error(`${name} down`);
	};
	const backend: LegacyBackend = {
		auth: {
			getUser: async () => {
				await step('getUser')();
				return { data: { user } };
			}
		},
		deleteLegacyBackups: step('deleteLegacyBackups'),
		signOut: step('signOut')
	};
	const root = { afterLegacyDecision: vi.fn(async (choice: string) => void calls.push(`after ${choice}`)) };
	return { calls, decision: new LegacyDecision(root, backend) };
}

describe('LegacyDecision', () => {
	it.each([
		['signed in: backups removed, signed out, then the choice', { id: 'u1' }, null, 'migrate', ['getUser', 'deleteLegacyBackups u1', 'signOut', 'after migrate']],
		['signed out: only the choice', null, null, 'discard', ['getUser', 'after discard']],
		['the user lookup fails: the choice still runs', { id: 'u1' }, 'getUser', 'migrate', ['getUser', 'after migrate']],
		['the deletion fails: the choice still runs', { id: 'u1' }, 'deleteLegacyBackups', 'discard', ['getUser', 'deleteLegacyBackups u1', 'after discard']]
	] as const)('%s', async (_case, user, failing, choice, expected) => {
		vi.spyOn(console, 'error').mockImplementation(() => {});
		const { calls, decision } = fakes(user, failing);
		await decision.decide(choice);
		expect(calls).toEqual(expected);
		expect(decision.loading).toBe(false);
	});

	it('a second press while deciding does nothing', async () => {
		const { calls, decision } = fakes(null);
		const first = decision.decide('migrate');
		expect(decision.loading).toBe(true);
		await decision.decide('discard');
		await first;
		expect(calls).toEqual(['getUser', 'after migrate']);
	});
});
