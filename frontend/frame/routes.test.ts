import { readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { SECTION_PATHS, isFramedRoute } from './routes';

const routesDir = fileURLToPath(new URL('../routes', import.meta.url));

/** Route ids of the page files, as the router derives them from the folders. */
function pageRouteIds(): string[] {
	return (readdirSync(routesDir, { recursive: true }) as string[])
		.filter((file) => file.endsWith('+page.svelte'))
		.map((file) => '/' + file.replace(/\\/g, '/').replace(/\/?\+page\.svelte$/, ''))
		.sort();
}

describe('route table', () => {
	it('has a page file for exactly the eight sections', () => {
		expect(pageRouteIds()).toEqual(SECTION_PATHS.map((p) => (p === '/' ? p : p.slice(0, -1))).sort());
	});

	it('ends every section path with "/"', () => {
		for (const path of SECTION_PATHS) expect(path.endsWith('/')).toBe(true);
	});

	it.each([
		['/', false, true],
		['/ramos', false, true],
		['/dev-tools', false, true],
		['/notas', true, false],
		[null, true, false],
		['/no-existe', false, false]
	] as [string | null, boolean, boolean][])('route %s (error %s) framed: %s', (id, failed, framed) => {
		expect(isFramedRoute(id, failed)).toBe(framed);
	});
});
