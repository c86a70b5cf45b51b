// The account's cards and sign-in buttons, which the dashboard and the settings show.
export { default as AccountSummaryCard } from './AccountSummaryCard.svelte';
export { default as SignInButtons } from './SignInButtons.svelte';
export { accountView, statusBadge, type StatusIcon } from './account-card';
