import { describe, expect, it } from 'vitest';
import type { Pair, ScheduleEvent, Todo } from '$data';
import { cardTimes, cardTitle, courseBadge, dayLetter, openTodos, weeklyCards } from './course-details';

function entry(id: string, fields: Partial<ScheduleEvent>): ScheduleEvent {
	return { id, category: 'other', ...fields };
}

describe('weeklyCards', () => {
	const cases: [string, ScheduleEvent[], string[]][] = [
		[
			'by day, then by start time',
			[
				entry('a', { daysOfWeek: [3, 1], startTime: '10:00' }),
				entry('b', { daysOfWeek: [1], startTime: '08:00' })
			],
			['L 08:00 b-1', 'L 10:00 a-1', 'X 10:00 a-3']
		],
		[
			'no start time comes first within the day',
			[entry('a', { daysOfWeek: [2], startTime: '09:00' }), entry('b', { daysOfWeek: [2] })],
			['M  b-2', 'M 09:00 a-2']
		],
		['a repeated day gives one card', [entry('a', { daysOfWeek: [5, 5], startTime: '12:00' })], ['V 12:00 a-5']],
		[
			'one-off and dayless entries give none',
			[entry('a', { date: '2026-03-02' }), entry('b', { daysOfWeek: [] })],
			[]
		],
		['an out-of-range day shows "?"', [entry('a', { daysOfWeek: [9], startTime: '07:00' })], ['? 07:00 a-9']]
	];
	it.each(cases)('%s', (_name, entries, expected) => {
		const shown = weeklyCards(entries).map(
			(c) => `${dayLetter(c.day)} ${c.entry.startTime ?? ''} ${c.key}`
		);
		expect(shown).toEqual(expected);
	});
});

describe('cardTitle', () => {
	it.each([
		['the title', entry('a', { title: 'Cátedra', category: 'lab' }), 'Cátedra'],
		['untitled lab', entry('a', { category: 'lab' }), 'Lab'],
		['untitled exam', entry('a', { category: 'exam', title: '' }), 'Examen'],
		['unknown code shown as is', entry('a', { category: 'seminario' }), 'seminario'],
		['a code naming an object member', entry('a', { category: 'toString' }), 'toString']
	])('%s', (_name, e, title) => {
		expect(cardTitle(e)).toBe(title);
	});
});

describe('cardTimes', () => {
	it.each([
		[{ startTime: '10:00', endTime: '11:30' }, '10:00–11:30'],
		[{ startTime: '10:00' }, '10:00–'],
		[{ endTime: '11:30' }, '–11:30'],
		[{}, '–']
	])('%o → %s', (fields, text) => {
		expect(cardTimes(entry('a', fields))).toBe(text);
	});
});

describe('courseBadge', () => {
	it.each([
		['álgebra', 'ÁL'],
		['x', 'X'],
		['', ''],
		['Cálculo', 'CÁ'],
		['𝔸lgebra', '𝔸L'],
		['ñu', 'ÑU']
	])('%s → %s', (name, badge) => {
		expect(courseBadge(name)).toBe(badge);
	});
});

describe('openTodos', () => {
	const todo = (ramoId: string | undefined, completed: boolean): Todo => ({
		text: 't',
		completed,
		ramoId,
		createdAt: '2026-03-01T12:00:00.000Z'
	});
	it('keeps the course’s open to-dos in order', () => {
		const todos: Pair<Todo>[] = [
			['1', todo('r', false)],
			['2', todo('r', true)],
			['3', todo('other', false)],
			['4', todo(undefined, false)],
			['5', todo('r', false)]
		];
		expect(openTodos(todos, 'r').map(([id]) => id)).toEqual(['1', '5']);
	});
});
