import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';
import { readFileSync } from 'node:fs';

// The program's version, written once in package.json.
const { version } = JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8'));

// `vite build --mode e2e` builds the front end of the end-to-end test program (.env.e2e over
// .env) into its own folder, so the shipped build is never replaced by it.
const modeAt = process.argv.indexOf('--mode');
const mode = modeAt >= 0 ? process.argv[modeAt + 1] : process.argv.find((arg) => arg.startsWith('--mode='))?.slice(7);
const out = mode === 'e2e' ? 'build-e2e' : 'build';

/** @type {import('@sveltejs/kit').Config} */
const config = {
	preprocess: vitePreprocess(),
	kit: {
		// Every route is prerendered, so no fallback page: one written as index.html
		// would replace the start page's own, which preloads the start route's modules.
		// The shell answers an unknown path with index.html all the same, so its
		// links to the modules are absolute.
		adapter: adapter({ pages: out, assets: out, strict: true }),
		paths: { relative: false },
		files: {
			routes: 'routes',
			appTemplate: 'app.html',
			assets: 'static',
			lib: 'lib',
			hooks: { client: 'frame/hooks.client' }
		},
		// What a section may import besides its own files; the lint check holds sections to these.
		alias: {
			$data: 'app/services.ts',
			$ui: 'ui/index.ts',
			$native: 'native/index.ts',
			$solver: '../solver/worker'
		},
		// The sources are not under src/: have the type check cover every front-end folder and the solver worker.
		typescript: {
			config: (tsconfig) => {
				tsconfig.include.push('../**/*.ts', '../**/*.svelte', '../../solver/worker/**/*.ts');
				tsconfig.exclude.push('../build/**', '../../solver/worker/**/*.test.ts');
			}
		},
		// A fixed version keeps two builds of the same sources byte-identical,
		// which the embedded asset table relies on.
		version: { name: version },
		// Styles are written into each page: stylesheets fetched apart hold back
		// both the first paint and the start of the scripts.
		inlineStyleThreshold: Infinity
	}
};

export default config;
