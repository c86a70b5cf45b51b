import { describe, expect, it } from 'vitest';
import { BRAND_IMAGES, svgDataAddress } from './brand-images';
import { RELATED_APPS } from './related-apps';

describe('svgDataAddress', () => {
	it('writes the text on one line with single spaces and "#" escaped', () => {
		expect(svgDataAddress('\n  <svg>\r\n  <rect fill="#fff"\n\t  x="1"/>  </svg>\n')).toBe(
			'data:image/svg+xml;utf8,<svg> <rect fill="%23fff" x="1"/> </svg>'
		);
	});
});

describe('BRAND_IMAGES', () => {
	it.each(Object.entries(BRAND_IMAGES))('%s is a valid data address', (_name, address) => {
		expect(address.startsWith('data:image/svg+xml;utf8,<svg ')).toBe(true);
		expect(address).not.toMatch(/[#\r\n]|\s\s/);
		// Only the "#" escape may use "%": any other would be read as an escape.
		expect(address.replace(/%23/g, '')).not.toContain('%');
		expect(address.endsWith('</svg>')).toBe(true);
	});

	it('draws the logo on a 128 by 128 grid', () => {
		expect(BRAND_IMAGES.web).toContain('viewBox="0 0 128 128"');
	});
});

describe('related apps', () => {
	it('lists the lab site first, then the second application, each with a web address', () => {
		expect(RELATED_APPS.map((app) => app.id)).toEqual(['lab', 'mallas']);
		expect(RELATED_APPS[0].icon).toBe(BRAND_IMAGES.lab);
		for (const app of RELATED_APPS) expect(app.href).toMatch(/^https:\/\//);
	});
});
