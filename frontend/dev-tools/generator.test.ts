import { describe, expect, it, test } from 'vitest';
import { countOf, DEFAULT_COUNTS, MockDataGeneratorV2, type SampleCounts } from './generator';
import { simulate } from './simulate';
import { seededRandom } from './test/seeded-random';

const counts = (over: Partial<SampleCounts>): SampleCounts => ({
	semestres: 0, ramos: 0, oneoff: 0, recurrent: 0, escenarios: 0, todos: 0, ...over
});

describe('simulate', () => {
	it('counts 1, 0, 0, 0, 0, 0 give one semester "<year>-1" and two log rows', () => {
		const { logs, data } = simulate(counts({ semestres: 1 }), seededRandom(1), 2026);
		expect(data.semestres.map((s) => s.name)).toEqual(['2026-1']);
		expect(data.active).toBe(data.semestres[0].id);
		expect(logs).toEqual([
			{ id: 0, icon: '📦', label: 'Semestre', detail: `${data.active.slice(0, 8)}… · 2026-1`, indent: 0 },
			{
				id: 1,
				icon: '✅',
				label: 'Simulación completada',
				detail: '1 semestre(s), 0 ramo(s), 0 oneoff(s), 0 recurrente(s), 0 escenario(s), 0 todo(s). Ningún cambio aplicado.',
				indent: 0
			}
		]);
	});

	it('logs the default counts in order: courses, schedule, scenarios, to-dos', () => {
		const { logs } = simulate({ ...DEFAULT_COUNTS }, seededRandom(7), 2026);
		const labels = logs.map((line) => line.label);
		const firstOf = (label: string) => labels.indexOf(label);
		expect(labels.filter((l) => l === 'Ramo')).toHaveLength(7);
		expect(labels.filter((l) => l === 'OneOff')).toHaveLength(100);
		expect(labels.filter((l) => l === 'Recurrent')).toHaveLength(10);
		expect(labels.filter((l) => l === 'Escenario')).toHaveLength(10);
		expect(labels.filter((l) => l === 'TODO')).toHaveLength(15);
		expect([firstOf('Ramo'), firstOf('OneOff'), firstOf('Recurrent'), firstOf('Escenario'), firstOf('TODO')]).toEqual(
			[1, 8, 108, 118, 128]
		);
		expect(logs.at(-1)!.detail).toBe(
			'1 semestre(s), 7 ramo(s), 100 oneoff(s), 10 recurrente(s), 10 escenario(s), 15 todo(s). Ningún cambio aplicado.'
		);
		expect(logs.map((l) => l.id)).toEqual(logs.map((_, i) => i));
	});

	it('makes the last semester the active one, and none without semesters', () => {
		const { data } = simulate(counts({ semestres: 3 }), seededRandom(3), 2026);
		expect(data.semestres.map((s) => s.name)).toEqual(['2026-1', '2026-2', '2026-3']);
		expect(data.active).toBe(data.semestres[2].id);
		expect(simulate(counts({}), seededRandom(3), 2026).data).toEqual({ semestres: [], active: '', data: {} });
	});
});

describe('MockDataGeneratorV2', () => {
	const generator = (seed: number) => new MockDataGeneratorV2(seededRandom(seed), 2026);

	it('deals 5 scenarios over 2 courses as 3 and 2 (all attached when every draw is 0)', () => {
		const g = new MockDataGeneratorV2(() => 0, 2026);
		const ramos = g.generateRamos(2);
		const escenarios = g.generateEscenarios(5, ramos);
		const perCourse = ramos.map(([id]) => escenarios.filter(([, e]) => e.ramoId === id).length);
		expect(perCourse).toEqual([3, 2]);
		expect(escenarios[0][1].name).toBe(`Ecuacion ${ramos[0][1].name}`);
	});

	it.each([
		['no scenarios', 0, 3],
		['no courses', 4, 0]
	])('makes no scenario with %s', (_case, n, courses) => {
		const g = generator(5);
		expect(g.generateEscenarios(n, g.generateRamos(courses))).toEqual([]);
	});

	it('numbers the standalone scenarios and writes their rules from normalised weights', () => {
		// Draws at 0.9 leave every scenario without course.
		const g = new MockDataGeneratorV2(() => 0.9, 2026);
		const escenarios = g.generateEscenarios(2, g.generateRamos(1)).map(([, e]) => e);
		expect(escenarios.map((e) => [e.name, e.ramoId])).toEqual([
			['Ecuacion independiente 1', undefined],
			['Ecuacion independiente 2', undefined]
		]);
		expect(escenarios[0]).toEqual({
			name: 'Ecuacion independiente 1',
			scriptRaw: 'NF = V1 * 0.25 + V2 * 0.25 + V3 * 0.25 + V4 * 0.25\nNF >= 55\nV1 in [0, 100]\nV2 in [0, 100]\nV3 in [0, 100]\nV4 in [0, 100]',
			variableEntries: { V1: null, V2: null, V3: null, V4: null },
			renderTypes: ['constraint'],
			lastResult: null,
			lastStrategy: 'punto_medio',
			lastHash: ''
		});
	});

	it('draws records within their ranges', () => {
		const g = generator(11);
		const ramos = g.generateRamos(30);
		for (const [, ramo] of ramos) expect(ramo.name).toMatch(/^[A-Z]{2,4}-(X{0,2}(IX|IV|V?I{0,3}))$/);
		const ids = new Set(ramos.map(([id]) => id));
		const schedule = g.generateSchedule(200, 50, ramos).map(([, e]) => e);
		for (const entry of schedule.slice(0, 200)) {
			expect(entry.date).toMatch(/^2026-\d\d-\d\d$/);
			expect(entry.daysOfWeek).toBeUndefined();
		}
		for (const entry of schedule.slice(200)) {
			expect(['book', 'lab', 'assist', 'taller']).toContain(entry.category);
			expect(entry.daysOfWeek!.length).toBeGreaterThanOrEqual(1);
			expect(entry.daysOfWeek).toEqual([...new Set(entry.daysOfWeek)].sort());
			expect(entry.daysOfWeek!.every((d) => d >= 1 && d <= 5)).toBe(true);
		}
		for (const entry of schedule) {
			const [sh, sm] = entry.startTime!.split(':').map(Number);
			const [eh, em] = entry.endTime!.split(':').map(Number);
			expect([sm === em, [0, 30].includes(sm), eh - sh >= 1 && eh - sh <= 3]).toEqual([true, true, true]);
			if (entry.ramoId !== undefined) expect(ids.has(entry.ramoId)).toBe(true);
		}
		for (const [, todo] of g.generateTodos(50, ramos)) {
			expect(todo.createdAt.startsWith('2026-')).toBe(true);
			expect(todo.completed).toBe(false);
		}
	});

	it('repeats with the same seed', () => {
		const strip = (value: unknown) => JSON.stringify(value).replace(/[0-9a-f]{8}-[0-9a-f-]{27}/g, 'id');
		expect(strip(generator(42).generate({ ...DEFAULT_COUNTS }))).toBe(strip(generator(42).generate({ ...DEFAULT_COUNTS })));
	});
});

test.each([
	['7', 7],
	[' 12 ', 12],
	['0', 0],
	['3,0', 3],
	['3,5', null],
	['-1', null],
	['', null],
	['muchos', null]
])('countOf(%j)', (text, count) => {
	expect(countOf(text)).toBe(count);
});
