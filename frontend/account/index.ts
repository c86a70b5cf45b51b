// What the sections may use of cloud sync: the account's cards and sign-in buttons.
export { default as AccountSummaryCard } from './AccountSummaryCard.svelte';
export { default as SignInButtons } from './SignInButtons.svelte';
export { accountView, statusBadge, type StatusIcon } from './account-card';
export type { AuthUser } from '../sync/auth-manager.svelte';
