/// <reference lib="webworker" />
// Reads calendar files off the page's thread, so a big file never stops the window drawing.
import { answerReadRequest } from './read-protocol';
import { warmUpReader } from './read-warm-up';

declare const self: DedicatedWorkerGlobalScope;

let asked = false;
self.onmessage = async (event) => {
	asked = true;
	for (const reply of await answerReadRequest(event.data)) self.postMessage(reply);
};
warmUpReader(() => asked);
