// The import lint on probe files: each folder's rule refuses an import it forbids and takes one it allows.
import { ESLint } from 'eslint';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';

const FRONTEND = fileURLToPath(new URL('..', import.meta.url));
const eslint = new ESLint({ cwd: FRONTEND });

/** The lint's complaints about one import in a probe file at `file` (a path under frontend/). */
async function complaints(file: string, source: string): Promise<string[]> {
	const line = `import probe from ${JSON.stringify(source)};\nexport default probe;\n`;
	const code = file.endsWith('.svelte') ? `<script lang="ts">\n${line}</script>\n` : line;
	const [result] = await eslint.lintText(code, { filePath: `${FRONTEND}${file}` });
	return result.messages.filter((message) => message.ruleId === 'zelbora/section-imports').map((message) => message.message);
}

// [probe file, import]
const refused: [string, string][] = [
	// native/ is the bottom layer.
	['native/probe.ts', '$data'],
	['native/probe.ts', '../data/store'],
	['native/probe.ts', '$ui'],
	// The data layer imports nothing above it.
	['data/probe.ts', '../sync/sync-router.svelte'],
	['data/probe.ts', '$data'],
	['data/probe.ts', '../app/services'],
	['data/probe.ts', '$ui'],
	['data/probe.ts', '../frame/sections'],
	['data/probe.ts', '../ramos'],
	['data/probe.ts', '$solver'],
	// sync/ builds on the data layer, not on the wiring, the UI kit or what sits on top.
	['sync/probe.ts', '$data'],
	['sync/probe.ts', '../app/services'],
	['sync/probe.ts', '$ui'],
	['sync/probe.ts', '../ui/Button.svelte'],
	['sync/probe.ts', '../frame/sections'],
	['sync/probe.ts', '../ramos'],
	['sync/test/probe.ts', '$data'],
	// The UI kit likewise.
	['ui/probe.ts', '../ramos/CourseList.svelte'],
	['ui/probe.ts', '../ramos'],
	['ui/probe.ts', '$data'],
	['ui/probe.ts', '../sync/merge'],
	['ui/probe.ts', '../frame/sections'],
	['ui/showcase/probe.ts', '../../ramos/CourseList.svelte'],
	// The wiring builds on the layers below it.
	['app/probe.ts', '../frame/sections'],
	['app/probe.ts', '../ramos'],
	['app/probe.ts', '../routes/+layout.svelte'],
	// A section: only the aliases, its own files and other folders' index.ts.
	['ramos/probe.ts', '../data/store'],
	['ramos/probe.ts', '../sync/merge'],
	['ramos/probe.ts', '../ui/Button.svelte'],
	['ramos/probe.ts', '../notas/GradesPage.svelte'],
	['ramos/probe.ts', '../frame/sections'],
	['ramos/probe.ts', '../app/services'],
	['ramos/probe.ts', '$lib/anything'],
	['schedule/probe.ts', '../calendario/CalendarPage.svelte'],
	// The frame takes a section's parts from its index.ts.
	['frame/probe.ts', '../ramos/CourseList.svelte'],
	// A route mounts a section's page; the section's other files stay its own.
	['routes/probe/+page.svelte', '../../ramos/CourseList.svelte'],
	['routes/+layout.svelte', '../ramos/course-drawer.svelte']
];

const admitted: [string, string][] = [
	['native/probe.ts', './invoke'],
	['native/probe.ts', '@lucide/svelte'],
	['data/probe.ts', '../native/invoke'],
	['data/probe.ts', '$native'],
	['data/probe.ts', '../../solver/worker/types'],
	['data/probe.ts', '$env/static/public'],
	// The data layer's test support builds a whole layer.
	['data/test/probe.ts', '../../sync/sync-router.svelte'],
	['sync/probe.ts', '../data/store'],
	['sync/probe.ts', '../native/invoke'],
	['ui/probe.ts', '../data'],
	['ui/probe.ts', '$native'],
	['ui/probe.ts', '$ui'],
	['ui/showcase/probe.ts', '../../assets/app.css'],
	['app/probe.ts', '../sync/polling-adapter'],
	['app/probe.ts', '../data'],
	['app/probe.ts', '../native/opener'],
	['ramos/probe.ts', '$data'],
	['ramos/probe.ts', '$ui'],
	['ramos/probe.ts', '$native'],
	['ramos/probe.ts', '$solver/client'],
	['ramos/probe.ts', '$app/navigation'],
	['ramos/probe.ts', '../schedule'],
	['ramos/probe.ts', '../ical/index'],
	['ramos/probe.ts', './palette'],
	['frame/probe.ts', '../ramos'],
	['frame/probe.ts', '../data/clock.svelte'],
	['frame/probe.ts', '$data'],
	['routes/probe/+page.svelte', '../../ramos/CoursesPage.svelte'],
	['routes/+layout.svelte', '../frame/AppShell.svelte'],
	['routes/+layout.svelte', '../sync/auth-deep-link'],
	['routes/+layout.svelte', '$data']
];

describe('the import lint', () => {
	// The first file loads the configuration with its parsers and plugins, which takes seconds.
	beforeAll(() => complaints('native/probe.ts', './invoke'), 60_000);

	it.each(refused)('refuses in %s: %s', async (file, source) => {
		expect(await complaints(file, source)).toHaveLength(1);
	});

	it.each(admitted)('admits in %s: %s', async (file, source) => {
		expect(await complaints(file, source)).toEqual([]);
	});
});
