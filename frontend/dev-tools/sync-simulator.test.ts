import { describe, expect, it } from 'vitest';
import type { Feature } from '$data';
import { SIMULATED_FEATURES, SIMULATOR_LOG_LIMIT, simulatedEvent, simulatorLogLine, withLogLine } from './sync-simulator';
import { seededRandom } from './test/seeded-random';

const NOW = new Date(2026, 4, 10, 12).getTime();
const HHMM = /^\d\d:(00|30)$/;

describe('simulatedEvent', () => {
	it.each(SIMULATED_FEATURES.map((f) => [f.value]))('sends one stored %s record, or null when deleting', (feature) => {
		const created = simulatedEvent(feature as Feature, 'created', 'sem', 'e1', NOW, seededRandom(3));
		expect(created).toMatchObject({ semesterId: 'sem', feature, entityId: 'e1', action: 'created', timestamp: NOW, deviceId: 'dev-tool', origin: 'remote' });
		expect(Array.isArray(created.payload)).toBe(false);
		expect(typeof created.payload).toBe('object');
		expect(simulatedEvent(feature as Feature, 'deleted', 'sem', 'e1', NOW, seededRandom(3)).payload).toBeNull();
	});

	it.each([1, 2, 3, 4, 5, 6, 7, 8])('draws a schedule entry with its id, HH:MM times and a day (seed %i)', (seed) => {
		const entry = simulatedEvent('schedule', 'updated', 'sem', 'e9', NOW, seededRandom(seed)).payload as Record<string, unknown>;
		expect(entry.id).toBe('e9');
		expect([HHMM.test(entry.startTime as string), HHMM.test(entry.endTime as string)]).toEqual([true, true]);
		expect((entry.endTime as string) > (entry.startTime as string)).toBe(true);
		expect((entry.title as string).split(' ')).toHaveLength(3);
		if ('date' in entry) expect(entry.date).toMatch(/^2026-0[5-7]-\d\d$/);
		else {
			expect((entry.daysOfWeek as number[]).length).toBe(1);
			expect((entry.recurrenceEnd as string) > (entry.recurrenceStart as string)).toBe(true);
		}
	});

	it.each([
		['ramos', { name: expect.any(String), color: expect.stringMatching(/^rgb\(\d+, \d+, \d+\)$/) }],
		['semesters', { name: expect.stringMatching(/^[a-z]+ 2026$/) }],
		['escenarios', { name: expect.any(String), scriptRaw: '// Simulado', variableEntries: {}, renderTypes: ['constraint'], lastResult: null, lastStrategy: 'punto_medio', lastHash: '' }],
		['todos', { text: expect.any(String), completed: expect.any(Boolean), createdAt: expect.any(String) }],
		['preferences', {
			theme: expect.stringMatching(/^(dark|light)$/),
			schedule: { showCalendarEvents: expect.any(Boolean), orientation: expect.stringMatching(/^(normal|rotated)$/) },
			calendar: { showHorarios: expect.any(Boolean) },
			layout: { sidebarCollapsed: expect.any(Boolean) }
		}]
	])('draws a %s record in its stored form', (feature, shape) => {
		expect(simulatedEvent(feature as Feature, 'created', 'sem', 'e1', NOW, seededRandom(5)).payload).toEqual(shape);
	});
});

describe('the simulator log', () => {
	it('puts the newest line on top and keeps fifty', () => {
		let lines: string[] = [];
		for (let i = 0; i < SIMULATOR_LOG_LIMIT + 5; i++) lines = withLogLine(lines, `l${i}`);
		expect(lines).toHaveLength(50);
		expect([lines[0], lines.at(-1)]).toEqual(['l54', 'l5']);
	});

	it('names feature, action and id', () => {
		expect(simulatorLogLine(simulatedEvent('todos', 'deleted', 's', 'abc', NOW))).toBe('[todos:deleted] → abc');
	});
});
