// The account's cards and sign-in buttons, which the dashboard and the settings show.
export { default as AccountSummaryCard } from './AccountSummaryCard.svelte';
export { default as SignInButtons } from './SignInButtons.svelte';
export { accountView, statusBadge } from './account-card';
export { STATUS_ICONS } from './status-icons';
