import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));
vi.mock('$app/navigation', () => ({ goto: vi.fn(), beforeNavigate: () => {} }));

import { dataRoot } from '$data';
import CourseDetailDrawer from './CourseDetailDrawer.svelte';
import { courseDrawer } from './course-drawer.svelte';

beforeEach(() => dataRoot.ramos.fromSerial([['r1', { name: 'Cálculo', color: '#3b82f6' }]]));
afterEach(() => {
	courseDrawer.close();
	cleanup();
});

describe('CourseDetailDrawer', () => {
	it('stays open with the typed name when Escape is pressed in the name field', async () => {
		render(CourseDetailDrawer);
		courseDrawer.open('r1');
		flushSync();
		const field = await screen.findByLabelText<HTMLInputElement>('Nombre del Ramo');
		field.focus();
		await fireEvent.input(field, { target: { value: 'Cálculo II' } });
		await fireEvent.keyDown(field, { key: 'Escape' });
		flushSync();
		expect(courseDrawer.id).toBe('r1');
		expect(screen.getByLabelText<HTMLInputElement>('Nombre del Ramo').value).toBe('Cálculo II');
	});
});
