/** The course colours, in the order the swatches show them. */
export const COLORS = [
	'#ef4444',
	'#f97316',
	'#f59e0b',
	'#eab308',
	'#84cc16',
	'#22c55e',
	'#10b981',
	'#14b8a6',
	'#06b6d4',
	'#0ea5e9',
	'#3b82f6',
	'#6366f1',
	'#8b5cf6',
	'#a855f7',
	'#d946ef',
	'#ec4899',
	'#f43f5e',
	'#64748b'
] as const;

/** A colour for a new course, every one equally likely. */
export function getRandomColor(random: () => number = Math.random): string {
	return COLORS[Math.floor(random() * COLORS.length)];
}
