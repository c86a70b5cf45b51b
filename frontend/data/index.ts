// The data layer's exports: records and their checks, the change bus, the data root and the store.
// The running objects are built over these in app/services.ts, which `$data` names.
export type * from './records';
export type { LegacySummary } from './legacy';
export type { ChangeEvent, ChangeAction, Feature, EntityFeature } from './change-bus';
export { FEATURE_CONFIG } from './change-bus';
export { newId } from './ids';
export { nextTask } from './next-task';
export { dateText, minutesOf } from './local-time';
export { now, simulatedClock, SimulatedClock } from './clock.svelte';
export { copyToClipboard } from './clipboard';
export { CopiedFeedback, COPIED_FEEDBACK_MS } from './copied-feedback.svelte';
export { scenarioHash } from './scenario-hash';
export { saveStatus } from './save-status.svelte';
export { THEMES, type Theme } from './themes';
export { applyTheme } from './preferences.svelte';
export { STORE_KEY_CODES } from './store';
export { checkRamo, checkScheduleEvent, checkSemester, checkStoredEscenario, checkTodo, NEUTRAL_COLOR, RECORD_CHECKS, safeColor } from './record-shape';
export { DataRoot, PLACEHOLDER_SEMESTER_NAME, type MockDataset } from './data-root.svelte';
export { runtimeSettings } from './public-settings';
