// The tour's fixed demo content: it reads none of the user's data.
import { monthCells, type MonthCell } from '../../calendario';

export const TOUR_STEPS = 5;

export interface DemoBlock {
	color: string;
	category: string;
}

/** Monday to Sunday, each day's demo blocks. */
export const TOUR_WEEK: readonly (readonly DemoBlock[])[] = [
	[{ color: '#ef4444', category: 'book' }],
	[{ color: '#22c55e', category: 'lab' }],
	[
		{ color: '#ef4444', category: 'book' },
		{ color: '#22c55e', category: 'book' }
	],
	[{ color: '#3b82f6', category: 'book' }],
	[{ color: '#ef4444', category: 'exam' }],
	[],
	[]
];

export const TOUR_COURSES = [
	{ name: 'Matemáticas', color: '#ef4444' },
	{ name: 'Física', color: '#3b82f6' },
	{ name: 'Química', color: '#22c55e' }
] as const;

export const TOUR_TODAY = 15;
const MARKED_DAYS = new Set([3, 7, 12, 15, 19, 22, 25, 28]);

export interface TourCell extends MonthCell {
	today: boolean;
	marked: boolean;
}

/** June 2026 in Monday-first weeks, with the demo's today and marked days. */
export function tourMonth(): TourCell[] {
	return monthCells(2026, 6)
		.flat()
		.map((cell) => ({ ...cell, today: cell.inMonth && cell.day === TOUR_TODAY, marked: cell.inMonth && MARKED_DAYS.has(cell.day) }));
}

export const TOUR_PROBABILITIES = [
	{ name: 'Matemáticas', color: '#ef4444', percent: 100, tone: 'success' },
	{ name: 'Física', color: '#3b82f6', percent: 70, tone: 'primary' },
	{ name: 'Química', color: '#22c55e', percent: 35, tone: 'error' }
] as const;

const LOAD = [2, 4, 1, 0, 3, 5, 2, 1, 4, 3, 0, 2, 5, 1, 3];
const WIDTH = 340;
const BASE = 56;

export interface LoadPoint {
	x: number;
	y: number;
	dotX: number;
	label: string;
	anchor: 'start' | 'middle' | 'end';
}

/** The small load chart of the last step, in a 340 × 70 view box. */
export function tourLoadChart(): { points: LoadPoint[]; polyline: string; area: string } {
	const max = Math.max(...LOAD);
	const last = LOAD.length - 1;
	const points = LOAD.map((value, i): LoadPoint => {
		const x = (i / last) * WIDTH;
		return {
			x,
			y: BASE - (value / max) * 54,
			dotX: i === 0 ? 1.5 : i === last ? WIDTH - 1.5 : x,
			label: String(i + 1),
			anchor: i === 0 ? 'start' : i === last ? 'end' : 'middle'
		};
	});
	const polyline = points.map((p) => `${p.x},${p.y}`).join(' ');
	return { points, polyline, area: `0,${BASE} ${polyline} ${WIDTH},${BASE}` };
}
