/// <reference lib="webworker" />
// Reads calendar files off the page's thread, so a big file never stops the window drawing.
import { answerReadRequest } from './read-protocol';

declare const self: DedicatedWorkerGlobalScope;

self.onmessage = async (event) => {
	for (const reply of await answerReadRequest(event.data)) self.postMessage(reply);
};
