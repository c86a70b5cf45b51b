import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';
import { providerIcons } from './account/provider-icons-plugin.js';

const EXCLUDE = ['node_modules/**', 'build/**', '.svelte-kit/**'];
// Component tests mount Svelte components, which needs the browser build of Svelte and a DOM.
const COMPONENT_TESTS = '**/*.component.test.ts';

export default defineConfig({
	plugins: [sveltekit(), providerIcons()],
	worker: { format: 'es' },
	// The solver worker and its client live in ../solver/worker.
	server: { fs: { allow: ['.', '../solver/worker'] } },
	test: {
		// One zone with daylight-saving changes for every run, whatever the machine's zone.
		env: { TZ: 'America/Santiago' },
		projects: [
			{
				extends: true,
				test: {
					name: 'unit',
					include: ['**/*.test.ts', '../solver/worker/**/*.test.ts'],
					exclude: [...EXCLUDE, COMPONENT_TESTS],
					environment: 'node',
					setupFiles: ['data/test/shell-stand-in.ts', 'sync/test/adapters-stopped.ts', 'sync/test/quiet-trace.ts']
				}
			},
			{
				extends: true,
				resolve: { conditions: ['browser'] },
				test: {
					name: 'components',
					include: [COMPONENT_TESTS],
					exclude: EXCLUDE,
					environment: 'happy-dom',
					// Components' own styles are put on the page, so a test can read what a state looks like.
					css: { include: [/\.svelte/] },
					setupFiles: ['ui/test/component-setup.ts', 'sync/test/adapters-stopped.ts', 'sync/test/quiet-trace.ts']
				}
			}
		]
	}
});
