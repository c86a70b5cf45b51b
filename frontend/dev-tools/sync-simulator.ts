// Simulated remote changes for the sync simulator: one record of a feature in its stored form,
// as a pull would hand it to the remote-apply path (null for a deletion).
import { format } from 'date-fns';
import { es } from 'date-fns/locale';
import type { ChangeAction, ChangeEvent, Feature, Preferences, Ramo, ScheduleEvent, Semester, StoredEscenario, Todo } from '$data';
import { Sampler, type RandomSource } from './random';

export const SIMULATED_FEATURES: readonly { value: Feature; label: string }[] = [
	{ value: 'ramos', label: 'Ramos' },
	{ value: 'schedule', label: 'Horario' },
	{ value: 'escenarios', label: 'Escenarios' },
	{ value: 'todos', label: 'TODOs' },
	{ value: 'preferences', label: 'Preferencias' },
	{ value: 'semesters', label: 'Semestres' }
];

export const SIMULATED_ACTIONS: readonly { value: ChangeAction; label: string }[] = [
	{ value: 'created', label: 'Crear' },
	{ value: 'updated', label: 'Actualizar' },
	{ value: 'deleted', label: 'Eliminar' }
];

export const SIMULATOR_LOG_LIMIT = 50;
const DAY_MS = 86_400_000;
const pad = (n: number) => String(n).padStart(2, '0');
const localDay = (ms: number) => format(new Date(ms), 'yyyy-MM-dd');

/** Preferences as the simulator sends them; the calendar's list toggle stays at its default. */
type SimulatedPreferences = Omit<Preferences, 'calendar'> & { calendar: { showHorarios: boolean } };
type SimulatedRecord = Ramo | ScheduleEvent | StoredEscenario | Todo | SimulatedPreferences | Semester;

/** One freshly drawn record of the feature, in its stored form; a schedule entry carries its id. */
export function simulatedRecord(feature: Feature, entityId: string, nowMs: number, random: RandomSource = Math.random): SimulatedRecord {
	const sample = new Sampler(random);
	const channel = () => sample.int(0, 255);
	switch (feature) {
		case 'ramos':
			return { name: sample.jobArea(), color: `rgb(${channel()}, ${channel()}, ${channel()})` };
		case 'schedule': {
			const start = sample.int(7, 20);
			const minutes = sample.pick(['00', '30']);
			// The end is drawn after the start, so the entry never ends before it begins.
			const end = sample.int(Math.max(8, start + 1), 22);
			const when: Partial<ScheduleEvent> = sample.chance(0.5)
				? { date: localDay(nowMs + sample.int(0, 60) * DAY_MS) }
				: (() => {
						const first = nowMs + sample.int(0, 30) * DAY_MS;
						return {
							daysOfWeek: [sample.int(1, 7)],
							recurrenceStart: localDay(first),
							recurrenceEnd: localDay(first + sample.int(1, 90) * DAY_MS)
						};
					})();
			return {
				id: entityId,
				title: sample.words(3),
				category: sample.pick(['book', 'lab', 'exam', 'taller', 'other']),
				startTime: `${pad(start)}:${minutes}`,
				endTime: `${pad(end)}:${minutes}`,
				...when
			};
		}
		case 'escenarios':
			return {
				name: sample.words(2),
				scriptRaw: '// Simulado',
				variableEntries: {},
				renderTypes: ['constraint'],
				lastResult: null,
				lastStrategy: 'punto_medio',
				lastHash: ''
			};
		case 'todos':
			return {
				text: sample.sentence(3, 3),
				completed: sample.chance(0.5),
				createdAt: new Date(sample.between(nowMs - 7 * DAY_MS, nowMs)).toISOString()
			};
		case 'preferences':
			return {
				theme: sample.pick(['dark', 'light']),
				schedule: { showCalendarEvents: sample.chance(0.5), orientation: sample.pick(['normal', 'rotated'] as const) },
				calendar: { showHorarios: sample.chance(0.5) },
				layout: { sidebarCollapsed: sample.chance(0.5) }
			};
		case 'semesters': {
			const month = new Date(new Date(nowMs).getFullYear(), sample.int(0, 11), 1);
			return { name: format(month, 'MMMM yyyy', { locale: es }) };
		}
	}
}

/** The event a pull would deliver: the record for a creation or an update, null for a deletion. */
export function simulatedEvent(
	feature: Feature,
	action: ChangeAction,
	semesterId: string,
	entityId: string,
	nowMs: number,
	random: RandomSource = Math.random
): ChangeEvent {
	return {
		semesterId,
		feature,
		entityId,
		action,
		timestamp: nowMs,
		deviceId: 'dev-tool',
		origin: 'remote',
		payload: action === 'deleted' ? null : simulatedRecord(feature, entityId, nowMs, random)
	};
}

/** The log line of a sent event. */
export function simulatorLogLine(event: ChangeEvent): string {
	return `[${event.feature}:${event.action}] → ${event.entityId}`;
}

/** Adds a line at the top, keeping the newest ones. */
export function withLogLine(lines: readonly string[], line: string): string[] {
	return [line, ...lines].slice(0, SIMULATOR_LOG_LIMIT);
}
