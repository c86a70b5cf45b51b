// `$data` for component tests: the same pure exports, and a data root over the
// in-memory store, without the sign-in manager the real module starts.
// Use: vi.mock('$data', () => import('<path>/data/test/data-module-stand-in')).
import { createDataLayer } from './test-fixture';

export { safeColor, NEUTRAL_COLOR } from '../record-shape';
export { scenarioHash } from '../scenario-hash';
export { dateText, minutesOf } from '../local-time';
export { CopiedFeedback } from '../copied-feedback.svelte';
export { now, simulatedClock } from '../clock.svelte';
export { saveStatus } from '../save-status.svelte';

const layer = createDataLayer();
export const dataRoot = layer.root;
export const preferences = layer.root.preferences;
export const syncRouter = layer.router;
