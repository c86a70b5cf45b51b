// In-memory stand-in of the shell's store commands, with the same argument and answer shapes.
import type { InvokeFn } from '../../native/invoke';

export interface StoreStandIn {
	invoke: InvokeFn;
	/** The file's current object, as JSON would hold it; `path` names another store file. */
	contents(path?: string): Record<string, unknown>;
	/** Names of the store files, also those never written. */
	files(): string[];
	/** Commands received, in order. */
	calls: { cmd: string; args?: Record<string, unknown> }[];
	/** Makes every later call of that command reject with the given text; null heals it. */
	failCommand(cmd: string, message: string | null): void;
	/** Puts a file in the data folder that is no store, such as one the shell could not read. */
	addOtherFile(name: string): void;
}

const DATA_FOLDER = '/data/com.zelbora.planner';

export function createStoreStandIn(initial: Record<string, unknown> = {}): StoreStandIn {
	const files = new Map<string, Map<string, unknown>>();
	const otherFiles = new Set<string>();
	const resources = new Map<number, Map<string, unknown>>();
	const failing = new Map<string, string>();
	const calls: StoreStandIn['calls'] = [];
	let nextRid = 1;
	const clone = <T>(v: T): T => (v === undefined ? v : JSON.parse(JSON.stringify(v)));
	files.set('zelbora.json', new Map(Object.entries(clone(initial))));

	const resource = (args: Record<string, unknown> | undefined) => {
		const data = resources.get(args?.rid as number);
		if (!data) throw new Error('resource id invalid');
		return data;
	};

	const run = (cmd: string, args?: Record<string, unknown>): unknown => {
		switch (cmd) {
			case 'plugin:store|load': {
				const path = args?.path as string;
				if (!files.has(path)) files.set(path, new Map());
				const rid = nextRid++;
				resources.set(rid, files.get(path)!);
				return rid;
			}
			case 'plugin:store|get': {
				const data = resource(args);
				const key = args?.key as string;
				return data.has(key) ? [clone(data.get(key)), true] : [null, false];
			}
			case 'plugin:store|set':
				resource(args).set(args?.key as string, clone(args?.value ?? null));
				return null;
			case 'plugin:store|set_many': {
				const data = resource(args);
				for (const [key, value] of args?.entries as [string, unknown][]) data.set(key, clone(value ?? null));
				return null;
			}
			case 'plugin:store|delete':
				return resource(args).delete(args?.key as string);
			case 'plugin:store|clear':
				resource(args).clear();
				return null;
			case 'plugin:store|keys':
				return [...resource(args).keys()];
			case 'plugin:store|entries':
				return clone([...resource(args)]);
			case 'plugin:store|length':
				return resource(args).size;
			case 'plugin:store|save':
				resource(args);
				return null;
			case 'plugin:path|resolve_directory':
				return DATA_FOLDER;
			case 'plugin:fs|read_dir':
				if (args?.path !== DATA_FOLDER) throw new Error('forbidden path');
				return [...new Set([...files.keys(), ...otherFiles])].map((name) => ({ name, isFile: true, isDirectory: false }));
			default:
				throw new Error(`Command ${cmd} not found`);
		}
	};

	const invoke = (async (cmd: string, args?: Record<string, unknown>) => {
		calls.push({ cmd, args: clone(args) });
		const failure = failing.get(cmd);
		if (failure !== undefined) throw failure;
		return run(cmd, args);
	}) as InvokeFn;

	return {
		invoke,
		calls,
		contents: (path = 'zelbora.json') => Object.fromEntries(clone([...(files.get(path) ?? [])])),
		files: () => [...files.keys()],
		failCommand: (cmd, message) => void (message === null ? failing.delete(cmd) : failing.set(cmd, message)),
		addOtherFile: (name) => void otherFiles.add(name)
	};
}
