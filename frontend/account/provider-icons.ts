/// <reference path="./provider-icons.d.ts" />
// The provider logos bundled by the build step in provider-icons-plugin.js.
import icons from 'virtual:provider-icons';

export type ProviderIcon = keyof typeof icons;

/** An inline SVG of the logo, `size` px square, hidden from assistive technology. */
export function providerIconSvg(name: ProviderIcon, size: number): string {
	const icon = icons[name];
	return `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 ${icon.width} ${icon.height}" aria-hidden="true">${icon.body}</svg>`;
}
