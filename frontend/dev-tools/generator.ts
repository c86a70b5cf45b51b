// Sample data for the developer tools: semesters with courses, timetable, scenarios and to-dos,
// all in their stored forms, ready for the data root's `applyMock`.
import { newId, now, type MockDataset, type Pair, type Ramo, type ScheduleEvent, type StoredEscenario, type Todo } from '$data';
import { readTypedNumber } from '$ui';
import { getRandomColor } from '../ramos';
import { Sampler, type RandomSource } from './random';

export interface SampleCounts {
	semestres: number;
	ramos: number;
	oneoff: number;
	recurrent: number;
	escenarios: number;
	todos: number;
}

export const DEFAULT_COUNTS: Readonly<SampleCounts> = Object.freeze({
	semestres: 1,
	ramos: 7,
	oneoff: 100,
	recurrent: 10,
	escenarios: 10,
	todos: 15
});

/** A count as typed into the generator: a whole number from 0, else null. */
export function countOf(text: string): number | null {
	const read = readTypedNumber(text);
	return read.kind === 'number' && Number.isInteger(read.value) && read.value >= 0 ? read.value : null;
}

const ONE_OFF_CATEGORIES = ['book', 'lab', 'assist', 'taller', 'exam', 'urgent', 'event', 'entrega', 'viaje', 'other'];
const WEEKLY_CATEGORIES = ['book', 'lab', 'assist', 'taller'];
const WEEKDAYS = [1, 2, 3, 4, 5];
const DAY_MS = 86_400_000;

const pad = (n: number) => String(n).padStart(2, '0');

export class MockDataGeneratorV2 {
	private readonly sample: Sampler;

	constructor(
		random: RandomSource = Math.random,
		/** The year every date and semester name is drawn in. */
		private readonly year: number = now().getFullYear()
	) {
		this.sample = new Sampler(random);
	}

	generate(counts: SampleCounts): MockDataset {
		const semestres = Array.from({ length: counts.semestres }, (_, i) => ({ id: newId(), name: `${this.year}-${i + 1}` }));
		const data: MockDataset['data'] = {};
		for (const { id, name } of semestres) {
			const ramos = this.generateRamos(counts.ramos);
			data[id] = {
				id,
				name,
				ramos,
				schedule: this.generateSchedule(counts.oneoff, counts.recurrent, ramos),
				escenarios: this.generateEscenarios(counts.escenarios, ramos),
				todos: this.generateTodos(counts.todos, ramos)
			};
		}
		return { semestres, active: semestres.at(-1)?.id ?? '', data };
	}

	generateRamos(n: number): Pair<Ramo>[] {
		return Array.from({ length: n }, () => [
			newId(),
			{
				name: `${this.sample.capitals(this.sample.int(2, 4))}-${this.sample.roman(this.sample.int(1, 20))}`,
				color: getRandomColor(this.sample.random)
			}
		]);
	}

	generateSchedule(oneoff: number, recurrent: number, ramos: Pair<Ramo>[]): Pair<ScheduleEvent>[] {
		const entries: ScheduleEvent[] = [];
		for (let i = 0; i < oneoff; i++) {
			entries.push({
				id: newId(),
				...this.courseOf(ramos, 0.7),
				title: this.sample.sentence(3, 6),
				...(this.sample.chance(0.5) ? { description: this.sample.paragraph() } : {}),
				category: this.sample.pick(ONE_OFF_CATEGORIES),
				date: this.dayOfYear(),
				...this.times(8, 20)
			});
		}
		for (let i = 0; i < recurrent; i++) {
			entries.push({
				id: newId(),
				...this.courseOf(ramos, 0.8),
				title: this.sample.sentence(3, 6),
				...(this.sample.chance(0.3) ? { description: this.sample.paragraph() } : {}),
				category: this.sample.pick(WEEKLY_CATEGORIES),
				daysOfWeek: this.sample.distinct(WEEKDAYS, this.sample.int(1, 3)),
				...this.times(8, 18)
			});
		}
		return entries.map((entry) => [entry.id, entry]);
	}

	generateEscenarios(n: number, ramos: Pair<Ramo>[]): Pair<StoredEscenario>[] {
		if (n === 0 || ramos.length === 0) return [];
		let standalone = 0;
		return Array.from({ length: n }, (_, i) => {
			// Dealt in turn over the courses; half of them then stay attached.
			const [ramoId, ramo] = ramos[i % ramos.length];
			const attached = this.sample.chance(0.5);
			const variables = Array.from({ length: this.sample.int(2, 4) }, (_, v) => `V${v + 1}`);
			const raw = variables.map(() => this.sample.int(5, 80) / 100);
			const sum = raw.reduce((a, b) => a + b, 0);
			const terms = variables.map((name, v) => `${name} * ${(raw[v] / sum).toFixed(2)}`);
			const record: StoredEscenario = {
				...(attached ? { ramoId } : {}),
				name: attached ? `Ecuacion ${ramo.name}` : `Ecuacion independiente ${++standalone}`,
				scriptRaw: [`NF = ${terms.join(' + ')}`, 'NF >= 55', ...variables.map((name) => `${name} in [0, 100]`)].join('\n'),
				variableEntries: Object.fromEntries(variables.map((name) => [name, null])),
				renderTypes: ['constraint'],
				lastResult: null,
				lastStrategy: 'punto_medio',
				lastHash: ''
			};
			return [newId(), record];
		});
	}

	generateTodos(n: number, ramos: Pair<Ramo>[]): Pair<Todo>[] {
		const start = Date.UTC(this.year, 0, 1);
		const end = Date.UTC(this.year + 1, 0, 1);
		return Array.from({ length: n }, () => [
			newId(),
			{
				text: this.sample.sentence(3, 8),
				completed: false,
				...this.courseOf(ramos, 0.7),
				createdAt: new Date(this.sample.between(start, end)).toISOString()
			}
		]);
	}

	private courseOf(ramos: Pair<Ramo>[], probability: number): { ramoId?: string } {
		if (ramos.length === 0 || !this.sample.chance(probability)) return {};
		return { ramoId: this.sample.pick(ramos)[0] };
	}

	private dayOfYear(): string {
		const start = Date.UTC(this.year, 0, 1);
		const days = Math.round((Date.UTC(this.year + 1, 0, 1) - start) / DAY_MS);
		return new Date(start + this.sample.int(0, days - 1) * DAY_MS).toISOString().slice(0, 10);
	}

	private times(firstHour: number, lastHour: number): { startTime: string; endTime: string } {
		const hour = this.sample.int(firstHour, lastHour);
		const minutes = this.sample.pick(['00', '30']);
		return { startTime: `${pad(hour)}:${minutes}`, endTime: `${pad(hour + this.sample.int(1, 3))}:${minutes}` };
	}
}
