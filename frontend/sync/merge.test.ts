import { describe, expect, it } from 'vitest';
import { appendConflict, CONFLICT_LOG_KEY, syncConflict, threeWayMerge, valuesEqual, type SyncConflict } from './merge';

type R = Record<string, unknown> | null;
const merge = (base: R, mine: R, theirs: R) =>
	threeWayMerge({ feature: 'escenarios', semesterId: 's', entityId: 'e', base, mine, theirs });

describe('threeWayMerge', () => {
	it.each([
		['one side each', { a: 1, b: 1 }, { a: 2, b: 1 }, { a: 1, b: 3 }, { a: 2, b: 3 }, []],
		['both changed apart', { a: 1 }, { a: 2 }, { a: 3 }, { a: 3 }, [['a', 2, 3]]],
		['both changed alike', { a: 1 }, { a: 2 }, { a: 2 }, { a: 2 }, []],
		['removed here, kept there', { a: 1, b: 1 }, { a: 1 }, { a: 1, b: 1 }, { a: 1 }, []],
		['added there only', { a: 1 }, { a: 1 }, { a: 1, c: 5 }, { a: 1, c: 5 }, []],
		['no base: agree, differ, one side', null, { a: 1, b: 2, m: 1 }, { a: 1, b: 3, t: 1 }, { a: 1, b: 3, m: 1, t: 1 }, [['b', 2, 3]]],
		[
			'nested value compared whole',
			{ variableEntries: { x: 1, y: 1 } },
			{ variableEntries: { x: 2, y: 1 } },
			{ variableEntries: { x: 1, y: 2 } },
			{ variableEntries: { x: 1, y: 2 } },
			[['variableEntries', { x: 2, y: 1 }, { x: 1, y: 2 }]]
		],
		[
			'server reordered an unchanged nested value',
			{ name: 'A', variableEntries: { x: 1, y: 2 } },
			{ name: 'A', variableEntries: { x: 1, y: 3 } },
			{ name: 'B', variableEntries: { y: 2, x: 1 } },
			{ name: 'B', variableEntries: { x: 1, y: 3 } },
			[]
		]
	])('%s', (_name, base, mine, theirs, merged, conflicts) => {
		const result = merge(base, mine, theirs);
		expect(result.merged).toEqual(merged);
		expect(Object.keys(result.merged!)).toEqual(Object.keys(merged));
		expect(result.userConflicts.map((c) => [c.field, c.localValue, c.serverValue])).toEqual(conflicts);
	});

	it.each([
		['edited here, deleted there', { a: 1 }, { a: 2 }, null, [['__tombstone__', { a: 2 }, null]]],
		['deleted here, edited there', { a: 1 }, null, { a: 3 }, [['__tombstone__', null, { a: 3 }]]],
		['deleted on both', { a: 1 }, null, null, []]
	])('%s: nothing to write', (_name, base, mine, theirs, conflicts) => {
		const result = merge(base, mine, theirs);
		expect(result.merged).toBeNull();
		expect(result.userConflicts.map((c) => [c.field, c.localValue, c.serverValue])).toEqual(conflicts);
	});

	it('one timestamp for all conflicts of a merge, with the record named', () => {
		const { userConflicts } = merge({ a: 1, b: 1 }, { a: 2, b: 2 }, { a: 3, b: 3 });
		expect(userConflicts).toHaveLength(2);
		expect(userConflicts[0].timestamp).toBe(userConflicts[1].timestamp);
		expect(userConflicts[0]).toMatchObject({ feature: 'escenarios', semesterId: 's', entityId: 'e' });
	});
});

describe('valuesEqual', () => {
	it.each([
		[1, 1, true],
		['a', 'b', false],
		[null, null, true],
		[undefined, undefined, true],
		[null, undefined, false],
		[0, null, false],
		['1', 1, false],
		[{ x: 1, y: 2 }, { y: 2, x: 1 }, true],
		[{ x: { p: 1, q: [1, 2] } }, { x: { q: [1, 2], p: 1 } }, true],
		[[1, 2], [2, 1], false],
		[{ x: null }, {}, false],
		[[], {}, false],
		[{ x: 1 }, { x: 1, y: 2 }, false]
	])('%j vs %j: %s', (a, b, equal) => {
		expect(valuesEqual(a, b)).toBe(equal);
	});
});

describe('conflict log', () => {
	const entry = (id: string): SyncConflict => ({
		serverSequence: 4,
		lastKnownSequence: 2,
		serverPayload: null,
		localPayload: { a: 1 },
		semesterId: 's',
		feature: 'ramos',
		entityId: id
	});

	it('appends in order, fields in their order', async () => {
		const data = new Map<string, unknown>();
		const store = {
			get: async <T>(key: string) => (data.has(key) ? (structuredClone(data.get(key)) as T) : null),
			save: async (key: string, value: unknown) => void data.set(key, structuredClone(value)),
			remove: async (key: string) => void data.delete(key)
		};
		await appendConflict(store, entry('a'));
		await appendConflict(store, entry('b'));
		const log = data.get(CONFLICT_LOG_KEY) as SyncConflict[];
		expect(log.map((c) => c.entityId)).toEqual(['a', 'b']);
		expect(Object.keys(log[0])).toEqual([
			'entityId',
			'feature',
			'semesterId',
			'localPayload',
			'serverPayload',
			'lastKnownSequence',
			'serverSequence'
		]);
		expect(syncConflict(entry('c'))).toEqual(entry('c'));
	});
});
