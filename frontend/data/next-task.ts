/**
 * Resolves in a task of its own, after the current one has ended: the page may draw in
 * between. A message rather than a timer, so it is neither clamped nor held by fake timers.
 */
export function nextTask(): Promise<void> {
	return new Promise((done) => {
		const { port1, port2 } = new MessageChannel();
		port1.onmessage = () => {
			port1.close();
			done();
		};
		port2.postMessage(null);
	});
}
