// The import boundaries of the front end's folders.
// - native/ (the shell calls) is the bottom layer: it imports none of the other folders.
// - The data layer builds on native/ alone (and the solver worker's result types): it never imports
//   sync/, frame/, app/, the UI kit or a section. Its test support (data/test/) builds a whole
//   layer, sync router included, as app/services.ts does for the program.
// - sync/ and the UI kit build on the data layer and native/; neither imports the other, nor
//   anything above them ($data names app/services.ts, which is above them).
// - app/ (the wiring) builds on the layers below it, never on the frame, the routes or a section.
// - A section reaches the rest of the program only through the data layer, the UI kit, the shell
//   calls and the solver worker ($data, $ui, $native, $solver), the router ($app/*), packages,
//   its own files, and another section's index.ts: a section's index.ts is what others may use.
//   The shared feature folders without a page of their own (schedule/, the event editors;
//   account/, the account cards; ical/, the calendar-file import) count as sections here.
// - The frame may use anything but a section's files, which it too takes through the index.ts.
// - The routes may use what the frame may, and mount a section's page (its *Page.svelte).
import { dirname, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const FRONTEND = dirname(dirname(fileURLToPath(import.meta.url)));
const SOLVER_WORKER = resolve(FRONTEND, '../solver/worker');

/** Folders of frontend/ that are not sections. */
export const NOT_SECTIONS = new Set(['app', 'assets', 'build', 'data', 'frame', 'lint', 'native', 'node_modules', 'routes', 'static', 'sync', 'ui']);

/** What a section may import besides relative paths and packages. */
const SECTION_ALIASES = /^\$(data|ui|native|solver)$|^\$(solver|app)\//;

/** The UI kit's and the shell calls' barrels: a relative path to one is the same module as its alias. */
const BARRELS = new Set(['ui', 'ui/index', 'native', 'native/index']);

/** The folder each of our aliases names; the solver worker lies outside frontend/. */
const ALIAS_FOLDERS = { $data: 'app', $ui: 'ui', $native: 'native', $solver: 'solver' };

/** The layers below the frame: the folders each may import, its own included. */
const LAYERS = {
	native: new Set(['native']),
	data: new Set(['native', 'data', 'solver-types']),
	sync: new Set(['native', 'data', 'sync']),
	ui: new Set(['native', 'data', 'ui', 'assets']),
	app: new Set(['native', 'data', 'sync', 'ui', 'app'])
};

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

/** Whether a module path is a section's page, the component a route mounts. */
function isSectionPage(module) {
	const [folder, ...rest] = module.split('/');
	return isSection(folder) && rest.length === 1 && /Page$/.test(rest[0]);
}

/** The target of a relative import as a path under frontend/ without extension; null outside it. */
function moduleOf(file, source) {
	const path = relative(FRONTEND, resolve(dirname(file), source));
	return path.startsWith('..') ? null : withoutExtension(path.split(sep).join('/'));
}

function isInSolverWorker(file, source) {
	const target = resolve(dirname(file), source);
	return target === SOLVER_WORKER || target.startsWith(SOLVER_WORKER + sep);
}

/**
 * The folder an import reaches in a layer's terms: a folder of frontend/, 'solver' or
 * 'solver-types' for the solver worker, 'framework' for SvelteKit's own modules, 'package' for a
 * package; null for anything else (an unknown alias, a file elsewhere).
 */
function layerTarget(file, source) {
	if (source.startsWith('.')) {
		if (isInSolverWorker(file, source)) {
			const types = resolve(SOLVER_WORKER, 'types');
			return withoutExtension(resolve(dirname(file), source)) === types ? 'solver-types' : 'solver';
		}
		const module = moduleOf(file, source);
		return module === null ? null : module.split('/')[0];
	}
	if (!source.startsWith('$')) return 'package';
	if (/^\$(app|env)\//.test(source)) return 'framework';
	const alias = source.split('/')[0];
	if (alias === '$solver') return source === '$solver/types' ? 'solver-types' : 'solver';
	return ALIAS_FOLDERS[alias] ?? null;
}

function allowedInLayer(layer, file, source) {
	const target = layerTarget(file, source);
	return target === 'package' || target === 'framework' || LAYERS[layer].has(target);
}

/** The frame and the routes: anything but a section's files, of which they take the index.ts (routes: and the page). */
function allowedOnTop(folder, file, source) {
	if (!source.startsWith('.')) return true;
	if (isInSolverWorker(file, source)) return true;
	const module = moduleOf(file, source);
	if (module === null) return false;
	const targetFolder = module.split('/')[0];
	if (!isSection(targetFolder) || isPublicIndex(module)) return true;
	return folder === 'routes' && isSectionPage(module);
}

function allowedInSection(folder, file, source) {
	if (!source.startsWith('.')) return !source.startsWith('$') || SECTION_ALIASES.test(source);
	if (isInSolverWorker(file, source)) return true;
	const module = moduleOf(file, source);
	if (module === null) return false;
	const targetFolder = module.split('/')[0];
	return targetFolder === folder || BARRELS.has(module) || isPublicIndex(module);
}

export default {
	meta: {
		type: 'problem',
		docs: { description: 'Keeps each folder of the front end to its allowed imports' },
		messages: {
			section:
				'"{{source}}" is outside what the section "{{folder}}" may import: use $data, $ui, $native, $solver, $app/*, its own files or another folder\'s index.ts.',
			frame: '"{{source}}" is a section\'s file: the frame takes a section\'s parts from its index.ts.',
			routes: '"{{source}}" is a section\'s file: a route mounts a section\'s page or takes its parts from its index.ts.',
			data: '"{{source}}" is above the data layer, which every other layer builds on: it may not import it.',
			native: '"{{source}}" is outside the shell calls, the bottom layer: native/ imports none of the other folders.',
			sync: '"{{source}}" is outside what sync/ builds on: the data layer and native/ ($data is the wiring above it).',
			ui: '"{{source}}" is outside what the UI kit builds on: the data layer and native/ ($data is the wiring above it).',
			app: '"{{source}}" is above the wiring: app/ builds on the data layer, sync/, the UI kit and native/.'
		},
		schema: []
	},
	create(context) {
		const file = context.filename;
		const folder = folderOf(file);
		if (folder === null || (folder === 'data' && isTestSupport(file))) return {};
		let allowed;
		if (folder in LAYERS) allowed = (source) => allowedInLayer(folder, file, source);
		else if (folder === 'frame' || folder === 'routes') allowed = (source) => allowedOnTop(folder, file, source);
		else if (isSection(folder)) allowed = (source) => allowedInSection(folder, file, source);
		else return {};
		const messageId = isSection(folder) ? 'section' : folder;
		function check(node) {
			if (!node || node.type !== 'Literal' || typeof node.value !== 'string') return;
			if (allowed(node.value)) return;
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
