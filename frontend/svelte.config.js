import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
const config = {
	preprocess: vitePreprocess(),
	kit: {
		adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: true }),
		files: {
			routes: 'routes',
			appTemplate: 'app.html',
			assets: 'static',
			lib: 'lib',
			hooks: { client: 'frame/hooks.client' }
		},
		// A fixed version keeps two builds of the same sources byte-identical,
		// which the embedded asset table relies on.
		version: { name: '2.5.0' }
	}
};

export default config;
