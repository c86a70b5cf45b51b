// The section routes; every other path is answered by the error page without the frame.

export const SECTION_PATHS = [
	'/',
	'/calendario/',
	'/configuracion/',
	'/dev-tools/',
	'/horarios/',
	'/notas/',
	'/pendientes/',
	'/ramos/'
] as const;

/** Router ids of the section routes (paths without their trailing "/"). */
const SECTION_ROUTE_IDS: ReadonlySet<string> = new Set(
	SECTION_PATHS.map((path) => (path === '/' ? path : path.slice(0, -1)))
);

/** Whether the page of this route is drawn inside the window frame. */
export function isFramedRoute(routeId: string | null, failed: boolean): boolean {
	return !failed && routeId !== null && SECTION_ROUTE_IDS.has(routeId);
}
