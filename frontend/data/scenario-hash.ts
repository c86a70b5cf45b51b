/** Cache key of a scenario's solver result: a 31-multiplier string hash in base 36. */
export function scenarioHash(script: string, strategy: string): string {
	const text = `${script}::strategy::${strategy}`;
	let h = 0;
	for (let i = 0; i < text.length; i++) h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
	return h.toString(36);
}
