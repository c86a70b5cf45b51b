// The lint check of the front end: import boundaries between the sections, the frame and the
// shared layers (lint/section-imports.js). Type errors are svelte-check's part.
import svelte from 'eslint-plugin-svelte';
import ts from 'typescript-eslint';
import sectionImports from './lint/section-imports.js';

export default [
	{ ignores: ['build/', 'build-e2e/', '.svelte-kit/', 'node_modules/', 'ui/showcase/dist/'] },
	...svelte.configs['flat/base'],
	{
		files: ['**/*.ts'],
		languageOptions: { parser: ts.parser }
	},
	{
		files: ['**/*.svelte', '**/*.svelte.ts'],
		languageOptions: { parserOptions: { parser: ts.parser, extraFileExtensions: ['.svelte'] } }
	},
	{
		files: ['**/*.ts', '**/*.svelte', '**/*.js'],
		// Tests may reach into the data layer for its fixtures.
		ignores: ['**/*.test.ts', 'lint/**'],
		plugins: { zelbora: { rules: { 'section-imports': sectionImports } } },
		rules: { 'zelbora/section-imports': 'error' }
	}
];
