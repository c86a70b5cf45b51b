import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
	plugins: [sveltekit()],
	worker: { format: 'es' },
	// The solver worker and its client live in ../solver/worker.
	server: { fs: { allow: ['.', '../solver/worker'] } },
	test: {
		include: ['**/*.test.ts', '../solver/worker/**/*.test.ts'],
		exclude: ['node_modules/**', 'build/**', '.svelte-kit/**'],
		environment: 'node',
		// One zone with daylight-saving changes for every run, whatever the machine's zone.
		env: { TZ: 'America/Santiago' }
	}
});
