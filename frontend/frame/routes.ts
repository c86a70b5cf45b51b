// The section routes; every other path is answered by the error page without the frame.
import { SECTIONS } from './sections';

export const SECTION_PATHS: readonly string[] = SECTIONS.map((section) => section.path);

/** Router ids of the section routes (paths without their trailing "/"). */
const SECTION_ROUTE_IDS: ReadonlySet<string> = new Set(
	SECTION_PATHS.map((path) => (path === '/' ? path : path.slice(0, -1)))
);

/** Whether the page of this route is drawn inside the window frame. */
export function isFramedRoute(routeId: string | null, failed: boolean): boolean {
	return !failed && routeId !== null && SECTION_ROUTE_IDS.has(routeId);
}
