import { describe, expect, it } from 'vitest';
import { TOUR_WEEK, tourLoadChart, tourMonth } from './tour';

describe('tour demo data', () => {
	it('June 2026 fills 35 cells from Monday 1 June, July 1 to 5 dimmed last', () => {
		const cells = tourMonth();
		expect(cells).toHaveLength(35);
		expect(cells[0]).toMatchObject({ date: '2026-06-01', inMonth: true });
		expect(cells.slice(30).map((c) => [c.day, c.inMonth])).toEqual([[1, false], [2, false], [3, false], [4, false], [5, false]]);
		expect(cells.filter((c) => c.today).map((c) => c.day)).toEqual([15]);
		expect(cells.filter((c) => c.marked).map((c) => c.day)).toEqual([3, 7, 12, 15, 19, 22, 25, 28]);
	});

	it('Wednesday holds two book blocks, Tuesday the lab block', () => {
		expect(TOUR_WEEK[2]).toEqual([{ color: '#ef4444', category: 'book' }, { color: '#22c55e', category: 'book' }]);
		expect(TOUR_WEEK[1]).toEqual([{ color: '#22c55e', category: 'lab' }]);
		expect(TOUR_WEEK.slice(5)).toEqual([[], []]);
	});

	it('places the load chart points', () => {
		const { points, area } = tourLoadChart();
		expect(points).toHaveLength(15);
		expect(points[0]).toEqual({ x: 0, y: 56 - (2 / 5) * 54, dotX: 1.5, label: '1', anchor: 'start' });
		expect(points[5]).toMatchObject({ x: (5 / 14) * 340, y: 2 });
		expect(points[3].y).toBe(56);
		expect(points[14]).toMatchObject({ x: 340, dotX: 338.5, label: '15', anchor: 'end' });
		expect(area.startsWith('0,56 ') && area.endsWith(' 340,56')).toBe(true);
	});
});
