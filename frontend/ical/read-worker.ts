// Starts the calendar-file worker; its own module, so component tests can stand a fake in.
export const spawnReadWorker = (): Worker => new Worker(new URL('./read.worker.ts', import.meta.url), { type: 'module' });
