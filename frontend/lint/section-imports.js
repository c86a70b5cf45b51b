// What a section folder may import. A section reaches the rest of the program only through the
// data layer, the UI kit, the shell calls and the solver worker ($data, $ui, $native, $solver;
// a relative path to one of these barrels is the same module), the router ($app/*), its own
// files, packages, and the shared modules listed here; never the frame's internals or another
// section's files. The frame in turn mounts only the course drawer of the courses section.
import { dirname, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const FRONTEND = dirname(dirname(fileURLToPath(import.meta.url)));
const SOLVER_WORKER = resolve(FRONTEND, '../solver/worker');

/** Folders of frontend/ that are not sections. */
export const NOT_SECTIONS = new Set(['assets', 'build', 'data', 'frame', 'lint', 'native', 'node_modules', 'routes', 'schedule', 'static', 'sync', 'ui']);

const ALIASES = /^\$(data|ui|native|solver)$|^\$(solver|app)\//;

/** Modules every section may use besides the barrels (paths under frontend/, without extension). */
const SHARED = [/^schedule\//, /^sync\//, /^notas\/scenario-status$/, /^data\/public-settings$/];

/** Further modules a single folder may use, as its issue names them. */
const NAMED = {
	dashboard: [/^ui\/RelatedAppsGrid$/, /^ui\/brand-images$/, /^ramos\/SemesterWizard$/, /^ramos\/wizard$/, /^calendario\/calendar$/],
	frame: [/^ramos\/CourseDetailDrawer$/, /^ramos\/course-drawer$/],
	configuracion: [/^ui\/RelatedAppsGrid$/, /^ui\/brand-images$/],
	notas: [/^ui\/brand-images$/],
	'dev-tools': [/^ramos\/palette$/]
};

const BARRELS = new Set(['data', 'data/index', 'ui', 'ui/index', 'native', 'native/index']);

function withoutExtension(path) {
	return path.replace(/(\.svelte)?\.(ts|js)$/, '').replace(/\.svelte$/, '');
}

/** The folder a linted file belongs to, or null outside frontend/. */
function folderOf(file) {
	const path = relative(FRONTEND, file);
	const parts = path.split(sep);
	return path.startsWith('..') || parts.length < 2 ? null : parts[0];
}

function allowed(folder, file, source) {
	if (!source.startsWith('.')) return folder === 'frame' || !source.startsWith('$') || ALIASES.test(source);
	const target = resolve(dirname(file), source);
	if (target === SOLVER_WORKER || target.startsWith(SOLVER_WORKER + sep)) return true;
	const path = relative(FRONTEND, target);
	if (path.startsWith('..')) return false;
	const module = withoutExtension(path.split(sep).join('/'));
	const targetFolder = module.split('/')[0];
	if (targetFolder === folder) return true;
	if (BARRELS.has(module)) return true;
	if (folder === 'frame') return !isSection(targetFolder) || NAMED.frame.some((re) => re.test(module));
	return [...SHARED, ...(NAMED[folder] ?? [])].some((re) => re.test(module));
}

function isSection(folder) {
	return !NOT_SECTIONS.has(folder);
}

export default {
	meta: {
		type: 'problem',
		docs: { description: 'Keeps each section to its allowed imports' },
		messages: {
			section:
				'"{{source}}" is outside what the section "{{folder}}" may import: use $data, $ui, $native, $solver, $app/*, its own files or a shared module.',
			frame: '"{{source}}" is a section\'s file: the frame mounts only the course drawer.'
		},
		schema: []
	},
	create(context) {
		const file = context.filename;
		const folder = folderOf(file);
		const checked = folder !== null && (folder === 'frame' || isSection(folder));
		if (!checked) return {};
		function check(node) {
			if (!node || node.type !== 'Literal' || typeof node.value !== 'string') return;
			if (allowed(folder, file, node.value)) return;
			context.report({ node, messageId: folder === 'frame' ? 'frame' : 'section', data: { source: node.value, folder } });
		}
		return {
			ImportDeclaration: (node) => check(node.source),
			ExportNamedDeclaration: (node) => check(node.source),
			ExportAllDeclaration: (node) => check(node.source),
			ImportExpression: (node) => check(node.source)
		};
	}
};
