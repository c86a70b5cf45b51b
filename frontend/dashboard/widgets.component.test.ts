import { cleanup, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$data', () => import('../data/test/data-module-stand-in'));

import { dataRoot, type Ramo, type StoredEscenario, type Todo } from '$data';
import MonthlyLoadChart from './MonthlyLoadChart.svelte';
import NextClassCard from './NextClassCard.svelte';
import ProbabilitiesCard from './ProbabilitiesCard.svelte';
import TodosSummaryCard from './TodosSummaryCard.svelte';
import UpcomingEventsCard from './UpcomingEventsCard.svelte';

const course = (name: string): Ramo => ({ name, color: '#3b82f6' });
const todo = (ramoId?: string): Todo => ({ text: 'Guía', completed: false, ramoId, createdAt: '2026-06-01T12:00:00.000Z' });
const solved = (ramoId: string): StoredEscenario => ({
	ramoId,
	name: 'Base',
	scriptRaw: 'x >= 4',
	variableEntries: {},
	renderTypes: ['constraint'],
	lastResult: { feasible: true, plan: [], probability: 0.5, constraint_violations: [], libertad: [] }
});

beforeEach(() => {
	// Two courses of one name, and one named as the bar of the to-dos without a course.
	dataRoot.ramos.fromSerial([
		['r1', course('Cálculo')],
		['r2', course('Cálculo')],
		['r3', course('Otros')]
	]);
	dataRoot.todos.fromSerial([
		['t1', todo('r1')],
		['t2', todo('r2')],
		['t3', todo('r3')],
		['t4', todo()]
	]);
	dataRoot.escenarios.fromSerial([
		['n1', solved('r1')],
		['n2', solved('r2')],
		['n3', solved('r3')]
	]);
});
afterEach(cleanup);

const rowNames = (selector: string) => [...document.querySelectorAll(selector)].map((el) => el.textContent?.trim());

describe('dashboard lists of courses that share a name', () => {
	it.each([
		['to-do bars', TodosSummaryCard, '.bar .name', ['Cálculo', 'Cálculo', 'Otros', 'Otros']],
		['probability rows', ProbabilitiesCard, '.rows .name', ['Cálculo', 'Cálculo', 'Otros']]
	])('%s show one row per course', (_, component, selector, names) => {
		render(component);
		expect(rowNames(selector)).toEqual(names);
		expect(screen.queryByText('Sin pendientes')).toBeNull();
	});
});

describe('ticks of the clock', () => {
	const at = (text: string) => new Date(text);
	beforeEach(() =>
		dataRoot.schedule.fromSerial([
			['w1', { id: 'w1', title: 'Cálculo', category: 'book', daysOfWeek: [3], startTime: '10:30', endTime: '12:00' }],
			['o1', { id: 'o1', title: 'Control', category: 'exam', date: '2026-12-18' }]
		])
	);
	afterEach(() => vi.restoreAllMocks());

	// Each of these goes over every event of the semester: thousands after a calendar import.
	it.each([
		['the month chart', MonthlyLoadChart, 'isActiveOnDate', '2026-12-31T23:59:59', '2027-01-01T00:00:00'],
		['the next class', NextClassCard, 'getByDate', '2026-12-16T23:59:59', '2026-12-17T00:00:00'],
		['the upcoming events', UpcomingEventsCard, 'getOneOff', '2026-12-16T23:59:59', '2026-12-17T00:00:00']
	] as const)('%s goes over the events again only when its period changes', async (_, component, method, lastTick, nextPeriod) => {
		const { rerender } = render(component, { props: { now: at('2026-12-16T10:35:00') } });
		const lookups = vi.spyOn(dataRoot.schedule, method);
		for (const tick of ['2026-12-16T10:35:01', '2026-12-16T10:35:02', lastTick]) await rerender({ now: at(tick) });
		expect(lookups).not.toHaveBeenCalled();
		await rerender({ now: at(nextPeriod) });
		expect(lookups).toHaveBeenCalled();
	});
});
