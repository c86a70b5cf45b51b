/**
 * The name a committed rename stores: the trimmed text, or null when it is blank or
 * unchanged (nothing is stored then).
 */
export function renamedTo(text: string, current: string): string | null {
	const name = text.trim();
	return name === '' || name === current ? null : name;
}
