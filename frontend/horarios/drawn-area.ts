// Which of a week's blocks are drawn. A full week can hold hundreds of blocks of which the card
// shows a few hours; building, laying out and painting all of them made every visit slow. Only the
// blocks that meet the part of the timetable the card has shown are drawn, with a margin ahead of
// a scroll; that part only grows while the page is open, so a block once drawn stays drawn.
import {
	ROTATED_LABEL_WIDTH,
	normalPlacement,
	rotatedPlacement,
	rotatedRowHeight,
	type Metrics,
	type Orientation,
	type TimetableBlock
} from './layout';

/** Px from the timetable's top-left corner. */
export interface Area {
	top: number;
	bottom: number;
	left: number;
	right: number;
}

/** What the scrolling card shows of the timetable inside it. */
export interface CardView {
	scrollTop: number;
	scrollLeft: number;
	clientWidth: number;
	clientHeight: number;
}

/** Drawn beyond each edge of what the card shows, so that a scroll finds its blocks there. */
export const DRAW_AHEAD = 120;

/** Heights, borders included, of the sticky rows above the blocks: the day names (normal), the hours (rotated). */
export const NORMAL_HEAD_HEIGHT = 40;
export const ROTATED_AXIS_HEIGHT = 32;

/**
 * All of the timetable: drawn once focus enters it, so that Tab and assistive technology reach
 * every block, not only those scrolled past.
 */
export const WHOLE_TIMETABLE: Area = { top: 0, bottom: Infinity, left: 0, right: Infinity };

/**
 * The drawn area grown to hold what the card now shows and DRAW_AHEAD around it. The first area
 * is only what the card shows, so that opening the page draws no more than is seen.
 */
export function grownArea(area: Area | null, view: CardView): Area {
	const ahead = area ? DRAW_AHEAD : 0;
	const shown: Area = {
		top: Math.max(0, view.scrollTop - ahead),
		bottom: view.scrollTop + view.clientHeight + ahead,
		left: Math.max(0, view.scrollLeft - ahead),
		right: view.scrollLeft + view.clientWidth + ahead
	};
	if (!area) return shown;
	if (area.top <= shown.top && area.bottom >= shown.bottom && area.left <= shown.left && area.right >= shown.right) {
		// Unchanged, as the same object, so that nothing is drawn again.
		return area;
	}
	return {
		top: Math.min(area.top, shown.top),
		bottom: Math.max(area.bottom, shown.bottom),
		left: Math.min(area.left, shown.left),
		right: Math.max(area.right, shown.right)
	};
}

/**
 * Per shown day, the blocks that meet the area. The normal view's day columns share the card's
 * width, so there only the hours count; the rotated view's rows are stacked under the hours.
 */
export function drawnBlocks(
	blocks: readonly TimetableBlock[][],
	area: Area | null,
	orientation: Orientation,
	m: Metrics
): TimetableBlock[][] {
	if (!area) return blocks.map(() => []);
	if (orientation === 'normal') {
		return blocks.map((day) =>
			day.filter((block) => {
				const p = normalPlacement(block, m);
				const top = NORMAL_HEAD_HEIGHT + p.top;
				return top < area.bottom && top + p.height > area.top;
			})
		);
	}
	let rowTop = ROTATED_AXIS_HEIGHT;
	return blocks.map((day) => {
		const dayTop = rowTop;
		rowTop += rotatedRowHeight(day, m);
		if (dayTop >= area.bottom || rowTop <= area.top) return [];
		return day.filter((block) => {
			const p = rotatedPlacement(block, m);
			const top = dayTop + p.top;
			const left = ROTATED_LABEL_WIDTH + p.left;
			return top < area.bottom && top + p.height > area.top && left < area.right && left + p.width > area.left;
		});
	});
}
