// What the rest of the program may use of the calendar-file import: its dialog.
export { default as IcsImportDialog } from './IcsImportDialog.svelte';
