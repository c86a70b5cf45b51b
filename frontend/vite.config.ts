import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
	plugins: [sveltekit()],
	worker: { format: 'es' },
	test: {
		include: ['**/*.test.ts'],
		exclude: ['node_modules/**', 'build/**', '.svelte-kit/**'],
		environment: 'node'
	}
});
