import type { StepUnit } from '../data/clock.svelte';

const pad = (n: number) => String(n).padStart(2, '0');

/** The simulated time in local time, as "dd/mm/yyyy - hh:mm"; empty when the text is no date. */
export function simulatedTimeLabel(date: string): string {
	const d = new Date(date);
	if (Number.isNaN(d.getTime())) return '';
	return `${pad(d.getDate())}/${pad(d.getMonth() + 1)}/${d.getFullYear()} - ${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

export const STEP_UNITS: readonly { unit: StepUnit; label: string }[] = [
	{ unit: 'minutos', label: 'Min' },
	{ unit: 'horas', label: 'Hrs' },
	{ unit: 'dias', label: 'Días' }
];

/** The four step buttons, from a big step back to a big step forward. */
export const STEP_BUTTONS: readonly { label: string; direction: 1 | -1; big: boolean }[] = [
	{ label: '◄◄', direction: -1, big: true },
	{ label: '◄', direction: -1, big: false },
	{ label: '►', direction: 1, big: false },
	{ label: '►►', direction: 1, big: true }
];
