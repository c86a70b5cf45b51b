// The remote apply on its own, over a stand-in store that counts what the apply reads of a list.
import { describe, expect, it } from 'vitest';
import type { Pair, Semester } from '../data/records';
import type { PersistentStore } from '../data/store';
import { RemoteApply, type AppliedRoot } from './remote-apply';
import type { RemoteEvent } from './sync-adapter';
import { course } from './test/signed-in-layer';

/** A stored list whose pairs count each read of them by position. */
function countedList(pairs: Pair<unknown>[]): { list: Pair<unknown>[]; reads: () => number } {
	let reads = 0;
	const list = new Proxy(pairs, {
		get(target, property, receiver) {
			if (typeof property === 'string' && /^\d+$/.test(property)) reads += 1;
			return Reflect.get(target, property, receiver);
		}
	});
	return { list, reads: () => reads };
}

function applyOver(stored: Record<string, unknown>) {
	const written: [string, unknown][][] = [];
	const store = {
		get: async (key: string) => stored[key] ?? null,
		saveMany: async (entries: [string, unknown][]) => {
			written.push(entries);
			return written.length;
		},
		remove: async () => undefined,
		lastWriteOf: () => 0
	} as unknown as PersistentStore;
	const untouched = () => {
		throw new Error('not for records of a semester that is not in memory');
	};
	const root: AppliedRoot = {
		activeId: 'other',
		semestres: new Map<string, Semester>([['other', { name: 'Otro' }], ['s1', { name: 'S1' }]]),
		hasData: true,
		managerFor: () => ({ toOne: untouched, fromOne: untouched, removeSilent: untouched }),
		toOne: () => null,
		fromOne: untouched,
		removeSilentInQueue: untouched,
		selectInQueue: untouched,
		ensureActiveInQueue: untouched,
		reloadCurrentSemesterInQueue: untouched
	};
	const apply = new RemoteApply({
		root,
		store,
		persist: {} as never,
		deviceId: 'here',
		push: untouched,
		pushedSemesters: () => new Set()
	});
	return { apply, written };
}

const row = (entityId: string, payload: unknown, sequence: number): RemoteEvent => ({
	semesterId: 's1',
	feature: 'ramos',
	entityId,
	action: 'updated',
	payload,
	deviceId: 'there',
	origin: 'remote',
	timestamp: 0,
	sequence
});

describe('a page of remote changes patches a stored list', () => {
	it('by id: each stored pair is read a bounded number of times, however many rows the page holds', async () => {
		const n = 2000;
		const ids = Array.from({ length: n }, (_, i) => `r${i}`);
		const { list, reads } = countedList(ids.map((id) => [id, course(`Ramo ${id}`)]));
		const { apply, written } = applyOver({ s1_RMS: list });
		// Every stored course changed elsewhere, one new course and one deleted.
		const events = [
			...ids.slice(1).map((id, i) => row(id, course(`Nuevo ${id}`), i + 1)),
			row('nuevo', course('Nuevo'), n + 1),
			row('r0', null, n + 2)
		];
		await apply.apply(events, false);
		expect(reads()).toBeLessThanOrEqual(2 * n);
		const [stored] = written[0].filter(([key]) => key === 's1_RMS');
		// Each record in its place, the new one last, the deleted one gone.
		expect(stored[1]).toEqual([...ids.slice(1).map((id) => [id, course(`Nuevo ${id}`)]), ['nuevo', course('Nuevo')]]);
	});
});
