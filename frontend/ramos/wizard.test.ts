import { afterEach, describe, expect, it, vi } from 'vitest';
import { createDataLayer } from '../data/test/test-fixture';
import {
	appendRow,
	coursesFromRows,
	defaultSemesterName,
	deleteRow,
	finishWizard,
	recolorRow,
	renameRow,
	semesterNameUsed,
	togglePalette,
	type WizardRow
} from './wizard';
import { COLORS } from './palette';

const day = (y: number, m: number, d: number) => new Date(y, m - 1, d, 12);

describe('default semester name', () => {
	it.each([
		[day(2026, 1, 1), '2026-1'],
		[day(2026, 3, 15), '2026-1'],
		[new Date(2026, 5, 30, 23, 59), '2026-1'],
		[new Date(2026, 6, 1, 0, 0), '2026-2'],
		[day(2026, 9, 10), '2026-2'],
		[day(2026, 12, 31), '2026-2']
	])('%s → %s', (date, name) => {
		expect(defaultSemesterName(date)).toBe(name);
	});

	it.each([
		['', '2026-1'],
		['   ', '2026-1'],
		['  Otoño 2026 ', 'Otoño 2026']
	])('typed %j uses %s', (typed, name) => {
		expect(semesterNameUsed(typed, day(2026, 3, 15))).toBe(name);
	});
});

describe('rows', () => {
	const rows = (...names: string[]): WizardRow[] => names.map((name, i) => ({ name, color: COLORS[i] }));

	it('appends an empty row in a palette colour', () => {
		const [row] = appendRow([]);
		expect(row.name).toBe('');
		expect(COLORS).toContain(row.color);
		expect(appendRow(rows('a'), '#64748b')).toEqual([...rows('a'), { name: '', color: '#64748b' }]);
	});

	it('renames and recolours one row only', () => {
		expect(renameRow(rows('a', 'b'), 1, ' B ')).toEqual([rows('a')[0], { name: ' B ', color: COLORS[1] }]);
		expect(recolorRow(rows('a', 'b'), 0, '#64748b')).toEqual([{ name: 'a', color: '#64748b' }, rows('a', 'b')[1]]);
	});

	it.each([
		[null, 2, 2],
		[2, 2, null],
		[0, 2, 2]
	])('palette open at %s, button %s → open at %s', (open, index, next) => {
		expect(togglePalette(open, index)).toBe(next);
	});

	it.each([
		['palette of the third, first deleted → under the second', 2, 0, 1],
		['palette of the first, third deleted → stays', 0, 2, 0],
		['palette of the deleted row closes', 1, 1, null],
		['no palette open', null, 0, null]
	] as const)('%s', (_name, open, deleted, next) => {
		const result = deleteRow(rows('a', 'b', 'c'), open, deleted);
		expect(result.openIndex).toBe(next);
		expect(result.rows).toHaveLength(2);
	});

	it('creates the named rows in order, trimmed, with their colours', () => {
		expect(coursesFromRows(rows(' Cálculo ', '', 'Física', '   '))).toEqual([
			{ name: 'Cálculo', color: COLORS[0] },
			{ name: 'Física', color: COLORS[2] }
		]);
	});
});

describe('finishWizard', () => {
	let layer: ReturnType<typeof createDataLayer>;
	afterEach(() => layer?.settled());

	async function start(initial: Record<string, unknown> = {}) {
		layer = createDataLayer(initial);
		await layer.root.init();
		await layer.settled();
		const calls: string[] = [];
		const context = {
			addSemester: (name: string) => layer.root.add(name),
			addCourse: (course: { name: string; color: string }) => layer.root.ramos.add(course),
			now: () => day(2026, 3, 15),
			closePanel: () => calls.push('close'),
			navigate: vi.fn(async (path: string) => void calls.push(path))
		};
		return { root: layer.root, context, calls };
	}

	const values = {
		semesterName: '',
		ramosList: [
			{ name: ' Cálculo ', color: '#ef4444' },
			{ name: '', color: '#f97316' },
			{ name: 'Física', color: '#3b82f6' }
		]
	};

	it('renames an untouched "Mis Datos" and fills it', async () => {
		const { root, context, calls } = await start();
		const before = root.activeId;
		await finishWizard(values, context);
		expect([...root.semestres]).toEqual([[before, { name: '2026-1' }]]);
		expect(root.ramos.list().map(([, r]) => r)).toEqual([
			{ name: 'Cálculo', color: '#ef4444' },
			{ name: 'Física', color: '#3b82f6' }
		]);
		expect(calls).toEqual(['close', '/ramos#semesters']);
	});

	it('adds a second semester when the first holds data, and makes it active', async () => {
		const { root, context } = await start();
		const first = root.activeId;
		root.ramos.add({ name: 'Historia', color: '#64748b' });
		await finishWizard({ ...values, semesterName: ' Otoño ' }, context);
		expect([...root.semestres.values()].map((s) => s.name)).toEqual(['Mis Datos', 'Otoño']);
		expect(root.activeId).not.toBe(first);
		expect(root.ramos.list().map(([, r]) => r.name)).toEqual(['Cálculo', 'Física']);
	});

	it('a double finish creates one semester', async () => {
		const { root, context } = await start();
		root.ramos.add({ name: 'Historia', color: '#64748b' });
		await Promise.all([finishWizard(values, context), finishWizard(values, context)]);
		expect(root.semestres.size).toBe(2);
		expect(root.ramos.list()).toHaveLength(2);
		expect(context.navigate).toHaveBeenCalledTimes(1);
	});
});
