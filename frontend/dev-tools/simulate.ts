// Generates a sample data set and describes it line by line; applies nothing. Loaded on first use.
import type { MockDataset } from '$data';
import { MockDataGeneratorV2, type SampleCounts } from './generator';
import type { RandomSource } from './random';

export interface GeneratorLogLine {
	id: number;
	icon: string;
	label: string;
	detail: string;
	indent: 0 | 1;
}

export function simulate(
	counts: SampleCounts,
	random?: RandomSource,
	year?: number
): { logs: GeneratorLogLine[]; data: MockDataset } {
	const data = new MockDataGeneratorV2(random, year).generate(counts);
	const logs: GeneratorLogLine[] = [];
	const log = (icon: string, label: string, detail: string, indent: 0 | 1 = 1) =>
		logs.push({ id: logs.length, icon, label, detail, indent });
	const totals = { ramos: 0, oneoff: 0, recurrent: 0, escenarios: 0, todos: 0 };

	for (const { id, name } of data.semestres) {
		const semester = data.data[id];
		log('📦', 'Semestre', `${id.slice(0, 8)}… · ${name}`, 0);
		const names = new Map(semester.ramos.map(([ramoId, ramo]) => [ramoId, ramo.name]));
		const course = (ramoId: string | undefined, none: string) => (ramoId === undefined ? none : (names.get(ramoId) ?? '?'));
		const withCourse = (ramoId: string | undefined) => (ramoId === undefined ? '' : ' · con ramo');
		for (const [, ramo] of semester.ramos) {
			log('📚', 'Ramo', `${ramo.name} · ${ramo.color}`);
			totals.ramos++;
		}
		for (const [, entry] of semester.schedule) {
			if (entry.date) {
				log('📅', 'OneOff', `${entry.title} — ${entry.date} · ${entry.category}${withCourse(entry.ramoId)}`);
				totals.oneoff++;
			} else if (entry.daysOfWeek?.length) {
				const days = entry.daysOfWeek.join(',');
				log('🔄', 'Recurrent', `${entry.title} — días ${days} ${entry.startTime}-${entry.endTime} · ${entry.category}${withCourse(entry.ramoId)}`);
				totals.recurrent++;
			}
		}
		for (const [, escenario] of semester.escenarios) {
			const variables = Object.keys(escenario.variableEntries).length;
			log('🎯', 'Escenario', `${escenario.name} · ${course(escenario.ramoId, 'standalone')} · ${variables} variables`);
			totals.escenarios++;
		}
		for (const [, todo] of semester.todos ?? []) {
			log('⭐', 'TODO', `${todo.text.slice(0, 40)}… · ${course(todo.ramoId, 'sin ramo')}`);
			totals.todos++;
		}
	}
	log(
		'✅',
		'Simulación completada',
		`${data.semestres.length} semestre(s), ${totals.ramos} ramo(s), ${totals.oneoff} oneoff(s), ` +
			`${totals.recurrent} recurrente(s), ${totals.escenarios} escenario(s), ${totals.todos} todo(s). Ningún cambio aplicado.`,
		0
	);
	return { logs, data };
}
