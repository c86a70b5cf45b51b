// The event editors the timetable and the calendar share.
export { default as EventEditor } from './EventEditor.svelte';
export { default as RecurringEventEditor } from './RecurringEventEditor.svelte';
export type { EditedEntry } from './editor-form';
export { applySavedEntry } from './save-entry';
