// @ts-nocheck -- build-time code run by node; the front end's types have no node declarations.
// Build step: the four provider logos, taken from the icon-set packages at build
// time, as the module "virtual:provider-icons" (so only these four ship, not the sets).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const ICONS = {
	'mdi:github': ['@iconify-json/mdi', 'github'],
	'mdi:google': ['@iconify-json/mdi', 'google'],
	'mdi:discord': ['@iconify-json/mdi', 'discord'],
	'ic:baseline-discord': ['@iconify-json/ic', 'baseline-discord']
};

const MODULE_ID = 'virtual:provider-icons';

/** @returns {import('vite').Plugin} */
export function providerIcons() {
	const require = createRequire(import.meta.url);
	return {
		name: 'zelbora-provider-icons',
		resolveId: (id) => (id === MODULE_ID ? `\0${MODULE_ID}` : undefined),
		load(id) {
			if (id !== `\0${MODULE_ID}`) return undefined;
			const icons = {};
			for (const [name, [setPackage, icon]] of Object.entries(ICONS)) {
				const set = JSON.parse(readFileSync(require.resolve(`${setPackage}/icons.json`), 'utf8'));
				const data = set.icons[icon];
				if (!data) throw new Error(`${name} is missing from ${setPackage}`);
				icons[name] = { body: data.body, width: data.width ?? set.width ?? 24, height: data.height ?? set.height ?? 24 };
			}
			return `export default ${JSON.stringify(icons)};`;
		}
	};
}
