/// <reference lib="webworker" />
import { createRequestHandler } from './protocol';
import { loadSolver } from './solver';

declare const self: DedicatedWorkerGlobalScope;

const handleRequest = createRequestHandler(loadSolver(), (reply) => self.postMessage(reply));
self.onmessage = (event) => void handleRequest(event.data);
