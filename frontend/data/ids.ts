/** A random UUID version 4 in lower-case canonical form. */
export function newId(): string {
	const platform = globalThis.crypto as Crypto | undefined;
	if (typeof platform?.randomUUID === 'function') return platform.randomUUID();
	return 'xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx'.replace(/[xy]/g, (c) => {
		const r = Math.floor(Math.random() * 16);
		return (c === 'x' ? r : (r & 0x3) | 0x8).toString(16);
	});
}
