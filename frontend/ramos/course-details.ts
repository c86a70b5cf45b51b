// What the course drawer and the course rows show, derived from the collections.
import type { Pair, ScheduleEvent, Todo } from '$data';
import { categoryLabels } from '$ui';

const DAY_LETTERS = ['L', 'M', 'X', 'J', 'V', 'S', 'D'];

/** L … D for weekdays 1 … 7; "?" for anything else. */
export function dayLetter(day: number): string {
	return DAY_LETTERS[day - 1] ?? '?';
}

/** The badge text: the first two characters of the name, upper case. */
export function courseBadge(name: string): string {
	// By code point, so a character outside the BMP is never split in half.
	return Array.from(name).slice(0, 2).join('').toUpperCase();
}

export interface WeeklyCard {
	entry: ScheduleEvent;
	day: number;
	key: string;
}

/** One card per weekday of every weekly entry, by day and then by start time. */
export function weeklyCards(entries: readonly ScheduleEvent[]): WeeklyCard[] {
	const cards: WeeklyCard[] = [];
	for (const entry of entries) {
		if (!entry.daysOfWeek?.length) continue;
		// A day listed twice gives one card, so the card keys stay unique.
		for (const day of new Set(entry.daysOfWeek)) cards.push({ entry, day, key: `${entry.id}-${day}` });
	}
	return cards.sort((a, b) => {
		if (a.day !== b.day) return a.day - b.day;
		const as = a.entry.startTime ?? '';
		const bs = b.entry.startTime ?? '';
		return as < bs ? -1 : as > bs ? 1 : 0;
	});
}

/** The entry's title, else its category's label, else the category code as stored. */
export function cardTitle(entry: ScheduleEvent): string {
	if (entry.title) return entry.title;
	return (Object.hasOwn(categoryLabels, entry.category) ? categoryLabels[entry.category] : '') || entry.category;
}

/** Start and end as stored, joined by an en dash; a missing one prints nothing. */
export function cardTimes(entry: ScheduleEvent): string {
	return `${entry.startTime ?? ''}–${entry.endTime ?? ''}`;
}

/** The course's to-dos that are not done, in collection order. */
export function openTodos(todos: readonly Pair<Todo>[], ramoId: string): Pair<Todo>[] {
	return todos.filter(([, todo]) => todo.ramoId === ramoId && !todo.completed);
}
