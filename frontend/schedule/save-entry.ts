// How the timetable and the calendar store what an editor hands them.
import type { ScheduleEvent } from '$data';
import type { EditedEntry } from './editor-form';

interface ScheduleStore {
	get(id: string): ScheduleEvent | undefined;
	add(record: Omit<ScheduleEvent, 'id'>): string;
	update(id: string, record: ScheduleEvent): void;
}

/**
 * An entry with an id overlays the stored one (a field without value removes
 * the stored field); an id no longer stored saves nothing; no id adds a new entry.
 */
export function applySavedEntry(schedule: ScheduleStore, entry: EditedEntry): void {
	const { id, ...fields } = entry;
	if (id !== undefined) {
		const stored = schedule.get(id);
		if (!stored) return;
		const merged: Record<string, unknown> = { ...stored };
		for (const [key, value] of Object.entries(fields)) {
			if (value === undefined) delete merged[key];
			else merged[key] = value;
		}
		schedule.update(id, merged as unknown as ScheduleEvent);
		return;
	}
	const record: Record<string, unknown> = {};
	for (const [key, value] of Object.entries(fields)) if (value !== undefined) record[key] = value;
	schedule.add(record as unknown as Omit<ScheduleEvent, 'id'>);
}
