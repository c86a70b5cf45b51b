// The import boundaries of the front end's folders.
// - A section reaches the rest of the program only through the data layer, the UI kit, the shell
//   calls and the solver worker ($data, $ui, $native, $solver), the router ($app/*), packages,
//   its own files, and another section's index.ts: a section's index.ts is what others may use.
//   The shared feature folders without a page of their own (schedule/, the event editors;
//   account/, the account cards; ical/, the calendar-file import) count as sections here.
// - The frame may use anything but a section's files, which it too takes through the index.ts.
// - The data layer is the bottom layer the others build on: it never imports sync/, frame/, app/,
//   the UI kit or a section. Its test support (data/test/) builds a
//   whole layer, sync router included, as app/services.ts does for the program.
import { dirname, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const FRONTEND = dirname(dirname(fileURLToPath(import.meta.url)));
const SOLVER_WORKER = resolve(FRONTEND, '../solver/worker');

/** Folders of frontend/ that are not sections. */
export const NOT_SECTIONS = new Set(['app', 'assets', 'build', 'data', 'frame', 'lint', 'native', 'node_modules', 'routes', 'static', 'sync', 'ui']);

const ALIASES = /^\$(data|ui|native|solver)$|^\$(solver|app)\//;

/** The UI kit's and the shell calls' barrels: a relative path to one is the same module as its alias. */
const BARRELS = new Set(['ui', 'ui/index', 'native', 'native/index']);

/** Folders above the data layer, besides the sections. */
const ABOVE_DATA = new Set(['app', 'frame', 'routes', 'sync', 'ui']);

function withoutExtension(path) {
	return path.replace(/(\.svelte)?\.(ts|js)$/, '').replace(/\.svelte$/, '');
}

/** The folder a linted file belongs to, or null outside frontend/. */
function folderOf(file) {
	const path = relative(FRONTEND, file);
	const parts = path.split(sep);
	return path.startsWith('..') || parts.length < 2 ? null : parts[0];
}

function isTestSupport(file) {
	return relative(FRONTEND, file).split(sep).includes('test');
}

function isSection(folder) {
	return !NOT_SECTIONS.has(folder);
}

/** Whether a module path (under frontend/, no extension) is the index.ts of a folder others may use. */
function isPublicIndex(module) {
	const [folder, ...rest] = module.split('/');
	const isIndex = rest.length === 0 || (rest.length === 1 && rest[0] === 'index');
	return isIndex && isSection(folder);
}

/** The target of a relative import as a path under frontend/ without extension; null outside it. */
function moduleOf(file, source) {
	const path = relative(FRONTEND, resolve(dirname(file), source));
	return path.startsWith('..') ? null : withoutExtension(path.split(sep).join('/'));
}

function allowedInData(file, source) {
	if (!source.startsWith('.')) return !/^\$(data|ui)$/.test(source);
	const module = moduleOf(file, source);
	if (module === null) return true;
	const targetFolder = module.split('/')[0];
	return targetFolder === 'data' || !(ABOVE_DATA.has(targetFolder) || isSection(targetFolder));
}

function allowed(folder, file, source) {
	if (!source.startsWith('.')) return folder === 'frame' || !source.startsWith('$') || ALIASES.test(source);
	const target = resolve(dirname(file), source);
	if (target === SOLVER_WORKER || target.startsWith(SOLVER_WORKER + sep)) return true;
	const module = moduleOf(file, source);
	if (module === null) return false;
	const targetFolder = module.split('/')[0];
	if (targetFolder === folder || BARRELS.has(module) || isPublicIndex(module)) return true;
	return folder === 'frame' && !isSection(targetFolder);
}

export default {
	meta: {
		type: 'problem',
		docs: { description: 'Keeps each folder of the front end to its allowed imports' },
		messages: {
			section:
				'"{{source}}" is outside what the section "{{folder}}" may import: use $data, $ui, $native, $solver, $app/*, its own files or another folder\'s index.ts.',
			frame: '"{{source}}" is a section\'s file: the frame takes a section\'s parts from its index.ts.',
			data: '"{{source}}" is above the data layer, which every other layer builds on: it may not import it.'
		},
		schema: []
	},
	create(context) {
		const file = context.filename;
		const folder = folderOf(file);
		if (folder === null) return {};
		const inData = folder === 'data' && !isTestSupport(file);
		if (!inData && folder !== 'frame' && !isSection(folder)) return {};
		const messageId = inData ? 'data' : folder === 'frame' ? 'frame' : 'section';
		function check(node) {
			if (!node || node.type !== 'Literal' || typeof node.value !== 'string') return;
			if (inData ? allowedInData(file, node.value) : allowed(folder, file, node.value)) return;
			context.report({ node, messageId, data: { source: node.value, folder } });
		}
		return {
			ImportDeclaration: (node) => check(node.source),
			ExportNamedDeclaration: (node) => check(node.source),
			ExportAllDeclaration: (node) => check(node.source),
			ImportExpression: (node) => check(node.source)
		};
	}
};
