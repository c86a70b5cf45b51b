// The showcase's own build: `npx vite build --config ui/showcase/vite.config.ts` (from frontend/).
import { fileURLToPath } from 'node:url';
import { svelte, vitePreprocess } from '@sveltejs/vite-plugin-svelte';
import { defineConfig } from 'vite';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

export default defineConfig({
	root: here('.'),
	base: './',
	plugins: [svelte({ configFile: false, preprocess: vitePreprocess() })],
	resolve: {
		alias: { $ui: here('../index.ts'), $data: here('../../data/index.ts') },
		conditions: ['browser']
	},
	build: { outDir: here('./dist'), emptyOutDir: true }
});
