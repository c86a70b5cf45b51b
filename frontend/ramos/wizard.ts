// The new-semester wizard's rules; the host panel keeps the values and calls these.
import type { Ramo } from '$data';
import { getRandomColor } from './palette';
import { singleFlight } from './single-flight';

export interface WizardRow {
	/** As typed; trimmed only when the course is created. */
	name: string;
	color: string;
}

export type WizardStep = 1 | 2 | 3;

/** The year and 1 for January to June, else 2: "2026-1", "2026-2". */
export function defaultSemesterName(date: Date): string {
	return `${date.getFullYear()}-${date.getMonth() < 6 ? 1 : 2}`;
}

/** The typed name trimmed, or the default name when it is blank. */
export function semesterNameUsed(typed: string, date: Date): string {
	return typed.trim() || defaultSemesterName(date);
}

export function appendRow(rows: readonly WizardRow[], color: string = getRandomColor()): WizardRow[] {
	return [...rows, { name: '', color }];
}

export function renameRow(rows: readonly WizardRow[], index: number, name: string): WizardRow[] {
	return rows.map((row, i) => (i === index ? { ...row, name } : row));
}

export function recolorRow(rows: readonly WizardRow[], index: number, color: string): WizardRow[] {
	return rows.map((row, i) => (i === index ? { ...row, color } : row));
}

/** A row's colour button: opens its palette, or closes it when it is the open one. */
export function togglePalette(openIndex: number | null, index: number): number | null {
	return openIndex === index ? null : index;
}

/** Removes a row; a palette open under another row stays under that row. */
export function deleteRow(
	rows: readonly WizardRow[],
	openIndex: number | null,
	index: number
): { rows: WizardRow[]; openIndex: number | null } {
	const remaining = rows.filter((_, i) => i !== index);
	if (openIndex === null || openIndex === index) return { rows: remaining, openIndex: null };
	return { rows: remaining, openIndex: openIndex > index ? openIndex - 1 : openIndex };
}

/** The courses the rows create: the named rows in order, names trimmed. */
export function coursesFromRows(rows: readonly WizardRow[]): Ramo[] {
	return rows.filter((row) => row.name.trim() !== '').map((row) => ({ name: row.name.trim(), color: row.color }));
}

export interface FinishContext {
	/** Creates the semester and makes it active (or renames an untouched placeholder). */
	addSemester: (name: string) => Promise<unknown>;
	/** Adds a course to the active semester. */
	addCourse: (course: Ramo) => unknown;
	now: () => Date;
	closePanel: () => void;
	navigate: (path: string) => unknown;
}

/**
 * Creates the semester and its courses, closes the panel and opens the courses page.
 * A second call while one runs joins it, so a double "Finalizar" makes one semester.
 */
export const finishWizard = singleFlight(
	async (values: { semesterName: string; ramosList: readonly WizardRow[] }, context: FinishContext) => {
		const name = semesterNameUsed(values.semesterName, context.now());
		const courses = coursesFromRows(values.ramosList);
		await context.addSemester(name);
		for (const course of courses) context.addCourse(course);
		context.closePanel();
		await context.navigate('/ramos#semesters');
	}
);
