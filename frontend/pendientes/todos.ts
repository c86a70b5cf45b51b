// The to-do list's filters and the editor's save rule.
import type { Todo } from '$data';

export interface TodoFilters {
	showOpen: boolean;
	showDone: boolean;
	/** Course ids; empty means every course. */
	ramoIds: ReadonlySet<string>;
}

/** How the filters start on every visit: open to-dos of every course. */
export function initialFilters(): TodoFilters {
	return { showOpen: true, showDone: false, ramoIds: new Set() };
}

export function isListed(todo: Todo, filters: TodoFilters): boolean {
	const status = todo.completed ? filters.showDone : filters.showOpen;
	const course = filters.ramoIds.size === 0 || (todo.ramoId !== undefined && filters.ramoIds.has(todo.ramoId));
	return status && course;
}

/** The course filter with `ramoId` added, or removed when it was there. */
export function toggleChip(ramoIds: ReadonlySet<string>, ramoId: string): Set<string> {
	const next = new Set(ramoIds);
	if (!next.delete(ramoId)) next.add(ramoId);
	return next;
}

/** The editor's buffers. */
export interface TodoDraft {
	text: string;
	body: string;
	ramoId: string | null;
}

export function canSave(draft: TodoDraft): boolean {
	return draft.text.trim() !== '';
}

/** The to-do collection as the editor writes it. */
export interface TodoWriter {
	get(id: string): Todo | undefined;
	add(record: Omit<Todo, 'createdAt'>): string;
	update(id: string, record: Todo): void;
}

/**
 * Stores the draft: a new to-do, or the edited one with its title, details and
 * course replaced. Returns false when the title is blank (the editor stays
 * open); an edit of a to-do removed meanwhile stores nothing.
 */
export function saveTodo(todos: TodoWriter, editId: string | null, draft: TodoDraft): boolean {
	if (!canSave(draft)) return false;
	const fields = {
		text: draft.text.trim(),
		...(draft.body.trim() ? { body: draft.body.trim() } : {}),
		...(draft.ramoId !== null ? { ramoId: draft.ramoId } : {})
	};
	if (editId === null) {
		todos.add({ ...fields, completed: false });
		return true;
	}
	const stored = todos.get(editId);
	if (stored) {
		// Details and course may become absent, so they are dropped before the overlay.
		const { body: _body, ramoId: _ramoId, ...kept } = stored;
		todos.update(editId, { ...kept, ...fields });
	}
	return true;
}

/** The same to-do with its completion flipped. */
export function toggledCompletion(todo: Todo): Todo {
	return { ...todo, completed: !todo.completed };
}

/** The editor's buffers for a to-do, or empty ones for a new or missing one. */
export function draftFor(todo: Todo | undefined): TodoDraft {
	return { text: todo?.text ?? '', body: todo?.body ?? '', ramoId: todo?.ramoId ?? null };
}
