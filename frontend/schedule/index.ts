// The event editors and categories the timetable, the calendar and the dashboard share.
export { categoryIcon, categoryLabels, type CategoryIcon } from '../ui/categories';
export { default as EventEditor } from './EventEditor.svelte';
export { default as RecurringEventEditor } from './RecurringEventEditor.svelte';
export type { EditedEntry } from './editor-form';
export { applySavedEntry } from './save-entry';
