import { cleanup, render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));
vi.mock('$app/navigation', () => ({ goto: vi.fn() }));
// The account card needs the sign-in service; it stands aside here.
vi.mock('../account/AccountSummaryCard.svelte', async () => ({ default: (await import('../ui/test/Blank.svelte')).default }));

import { dataRoot } from '$data';
import DashboardPage from './DashboardPage.svelte';

const ONE_TODO: Parameters<typeof dataRoot.todos.fromSerial>[0] = [['t1', { text: 'Guía', completed: false, createdAt: '' }]];

beforeEach(() => dataRoot.todos.fromSerial([]));
afterEach(cleanup);

describe('the dashboard layouts', () => {
	it('leave the first entrance to the frame and enter themselves when records arrive or go', () => {
		const { container } = render(DashboardPage);
		const entering = (css: string) => container.querySelector(css)?.classList.contains('enters');
		expect(entering('.welcome')).toBe(false);

		dataRoot.todos.fromSerial(ONE_TODO);
		flushSync();
		expect(entering('.widgets')).toBe(true);

		dataRoot.todos.fromSerial([]);
		flushSync();
		expect(entering('.welcome')).toBe(true);
	});
});
