import { describe, expect, it } from 'vitest';
import type { ScheduleEvent } from '$data';
import {
	canSaveOneOff,
	canSaveWeekly,
	chooseCourse,
	oneOffEntry,
	oneOffForm,
	tileColor,
	toggleDay,
	weeklyEntry,
	weeklyForm,
	withRangeSwitch,
	withTimeSwitch
} from './editor-form';

const timedExam: ScheduleEvent = {
	id: 'e1',
	title: 'Control 2',
	category: 'exam',
	ramoId: 'r1',
	date: '2026-05-14',
	startTime: '10:00',
	endTime: '11:30',
	description: 'Sala B'
};

const weeklyClass: ScheduleEvent = {
	id: 'w1',
	category: 'lab',
	daysOfWeek: [3, 1],
	startTime: '14:00',
	endTime: '15:30',
	recurrenceStart: '2026-03-02',
	recurrenceEnd: '2026-07-03'
};

describe('one-off editor form', () => {
	it.each([
		['a new event from a chosen day', undefined, '2026-05-14', {
			title: '', category: 'other', ramoId: '', date: '2026-05-14', timeOn: false, startTime: '', endTime: '', notes: ''
		}],
		['a new event without a day', undefined, undefined, {
			title: '', category: 'other', ramoId: '', date: '', timeOn: false, startTime: '', endTime: '', notes: ''
		}],
		['a stored timed event', timedExam, '2026-01-01', {
			title: 'Control 2', category: 'exam', ramoId: 'r1', date: '2026-05-14', timeOn: true,
			startTime: '10:00', endTime: '11:30', notes: 'Sala B'
		}],
		['an event with only an end', { id: 'e2', category: 'x', date: '2026-05-01', endTime: '09:00' }, undefined, {
			title: '', category: 'x', ramoId: '', date: '2026-05-01', timeOn: true, startTime: '', endTime: '09:00', notes: ''
		}]
	])('starts %s', (_, event, prefill, expected) => {
		const form = oneOffForm(event as ScheduleEvent | undefined, prefill);
		expect(form).toEqual(expected);
	});

	it.each([
		['2026-05-14', true],
		['', false]
	])('can be saved with the date %j: %s', (date, can) => {
		expect(canSaveOneOff({ ...oneOffForm(), date })).toBe(can);
	});

	it('empties both times when the switch goes off, and keeps them empty when it comes back', () => {
		const off = withTimeSwitch(oneOffForm(timedExam), false);
		expect([off.timeOn, off.startTime, off.endTime]).toEqual([false, '', '']);
		const on = withTimeSwitch(off, true);
		expect([on.timeOn, on.startTime, on.endTime]).toEqual([true, '', '']);
	});

	it.each([
		['switch off: no times', (f: ReturnType<typeof oneOffForm>) => withTimeSwitch(f, false), {
			id: 'e1', title: 'Control 2', description: 'Sala B', category: 'exam', ramoId: 'r1', date: '2026-05-14',
			startTime: undefined, endTime: undefined
		}],
		['emptied texts: no values', (f: ReturnType<typeof oneOffForm>) => ({ ...f, title: '', notes: '', ramoId: '' }), {
			id: 'e1', title: undefined, description: undefined, category: 'exam', ramoId: undefined, date: '2026-05-14',
			startTime: '10:00', endTime: '11:30'
		}],
		['a title of spaces stays', (f: ReturnType<typeof oneOffForm>) => ({ ...f, title: '  ' }), {
			id: 'e1', title: '  ', description: 'Sala B', category: 'exam', ramoId: 'r1', date: '2026-05-14',
			startTime: '10:00', endTime: '11:30'
		}]
	])('hands over the entry with %s', (_, edit, expected) => {
		expect(oneOffEntry(edit(oneOffForm(timedExam)), 'e1')).toStrictEqual(expected);
	});

	it('hands over a new entry without id', () => {
		expect('id' in oneOffEntry(oneOffForm(undefined, '2026-05-14'))).toBe(false);
	});
});

describe('weekly editor form', () => {
	it.each([
		['a new entry', undefined, undefined, {
			title: '', category: 'exam', ramoId: '', days: [], startTime: '08:00', endTime: '09:30', notes: '',
			rangeOn: false, rangeStart: '', rangeEnd: ''
		}],
		['a new entry on a preset day', undefined, 4, {
			title: '', category: 'exam', ramoId: '', days: [4], startTime: '08:00', endTime: '09:30', notes: '',
			rangeOn: false, rangeStart: '', rangeEnd: ''
		}],
		['a stored entry with a range, days in stored order', weeklyClass, 4, {
			title: '', category: 'lab', ramoId: '', days: [3, 1], startTime: '14:00', endTime: '15:30', notes: '',
			rangeOn: true, rangeStart: '2026-03-02', rangeEnd: '2026-07-03'
		}],
		['a stored entry with a repeated day', { ...weeklyClass, daysOfWeek: [1, 1, 3] }, undefined, {
			title: '', category: 'lab', ramoId: '', days: [1, 3], startTime: '14:00', endTime: '15:30', notes: '',
			rangeOn: true, rangeStart: '2026-03-02', rangeEnd: '2026-07-03'
		}]
	])('starts %s', (_, event, day, expected) => {
		expect(weeklyForm(event, day)).toEqual(expected);
	});

	it.each([
		['D then L', [], [7, 1], [1, 7]],
		['L, X then M', [], [1, 3, 2], [1, 2, 3]],
		['a second click on a day', [1, 3], [3], [1]],
		['removing keeps the order of the others', [5, 1, 3], [1], [5, 3]]
	])('days: %s', (_, start, clicks, expected) => {
		let days: number[] = start;
		for (const day of clicks) days = toggleDay(days, day);
		expect(days).toEqual(expected);
	});

	it.each([
		[[], false],
		[[2], true]
	])('can be saved with days %j: %s', (days, can) => {
		expect(canSaveWeekly({ ...weeklyForm(), days })).toBe(can);
	});

	it.each([
		['range off: no bounds', (f: ReturnType<typeof weeklyForm>) => withRangeSwitch(f, false), {
			recurrenceStart: undefined, recurrenceEnd: undefined, startTime: '14:00'
		}],
		['range on with an empty end', (f: ReturnType<typeof weeklyForm>) => ({ ...f, rangeEnd: '' }), {
			recurrenceStart: '2026-03-02', recurrenceEnd: undefined, startTime: '14:00'
		}],
		['an emptied start time: the empty text', (f: ReturnType<typeof weeklyForm>) => ({ ...f, startTime: '' }), {
			recurrenceStart: '2026-03-02', recurrenceEnd: '2026-07-03', startTime: ''
		}]
	])('hands over the entry with %s', (_, edit, expected) => {
		const entry = weeklyEntry(edit(weeklyForm(weeklyClass)), 'w1');
		expect({ recurrenceStart: entry.recurrenceStart, recurrenceEnd: entry.recurrenceEnd, startTime: entry.startTime })
			.toEqual(expected);
		expect(Object.keys(entry)).toEqual(expect.arrayContaining(['recurrenceStart', 'recurrenceEnd']));
	});

	it('hands over a new entry with its fields', () => {
		expect(weeklyEntry({ ...weeklyForm(), days: [1] })).toStrictEqual({
			title: undefined, description: undefined, category: 'exam', ramoId: undefined, daysOfWeek: [1],
			startTime: '08:00', endTime: '09:30', recurrenceStart: undefined, recurrenceEnd: undefined
		});
	});
});

describe('choices shared by both editors', () => {
	it.each([
		['', 'r1', 'r1'],
		['r1', 'r2', 'r2'],
		['r1', 'r1', '']
	])('course %j, click %j gives %j', (current, clicked, chosen) => {
		expect(chooseCourse(current, clicked)).toBe(chosen);
	});

	const ramos = new Map([['r1', { name: 'Cálculo', color: '#ef4444' }]]);
	it.each([
		['r1', '#ef4444'],
		['', null],
		['gone', null]
	])('tile colour for course %j is %j (null: primary)', (ramoId, color) => {
		expect(tileColor(ramoId, ramos)).toBe(color);
	});
});
