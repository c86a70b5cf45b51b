// The solver worker and its WebAssembly module, served from the embedded assets.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchForFile } from '../lib/app.mjs';
import { filledStore } from '../lib/filled-store.mjs';

// The program embeds the front-end build folder, whose asset names carry content hashes.
const workersDir = fileURLToPath(new URL('../../frontend/build/_app/immutable/workers/', import.meta.url));
const workerPath = `/_app/immutable/workers/${readdirSync(workersDir).find((name) => /^solver\.worker-.*\.js$/.test(name))}`;
const modulePath = `/_app/immutable/workers/assets/${readdirSync(`${workersDir}assets`).find((name) => name.endsWith('.wasm'))}`;

let app;
let page;
launchForFile((launched) => ({ app, page } = launched));

// Posts the requests to a fresh worker and collects as many replies. Key orders are read in
// the page, and so is an undefined escenarioId: the driver's JSON transport keeps neither.
function solveInPage(requests) {
  return app.driver.executeAsyncScript(
    `const [url, requests, done] = arguments;
     const worker = new Worker(url, { type: 'module' });
     const replies = [];
     worker.onmessage = (event) => {
       replies.push(event.data);
       if (replies.length === requests.length) {
         worker.terminate();
         done({
           replies,
           resultKeys: replies.map((reply) => (reply.result ? Object.keys(reply.result) : null)),
           withoutEscenario: replies.map((reply) => 'escenarioId' in reply && reply.escenarioId === undefined),
         });
       }
     };
     worker.onerror = (event) => done({ workerError: event.message || 'worker failed' });
     for (const request of requests) worker.postMessage(request);`,
    workerPath,
    requests,
  );
}

test('the compiled solver module is served as application/wasm', async () => {
  const type = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     fetch(arguments[0]).then((response) => done(response.ok ? response.headers.get('content-type') : 'status ' + response.status),
                              (error) => done(String(error)));`,
    modulePath,
  );
  assert.match(type, /^application\/wasm/);
});

test('a page posts requests to the solver worker and receives the results in order', async () => {
  const script = 'dominio P, E [1, 7]\nNota = (P + E) / 2\nAprobar: Nota >= 4';
  const outcome = await solveInPage([
    { fs: script, strategy: 'maximo_seguridad', requestId: 1, escenarioId: 'esc-1' },
    { fs: 'dominio x [0, inf]\nx >= 1', strategy: 'punto_medio', requestId: 2 },
    { fs: script, strategy: 'Balance', requestId: 3 },
  ]);
  assert.ok(outcome.replies, `worker failed: ${outcome.workerError}`);
  const [first, second, third] = outcome.replies;

  assert.equal(first.hasError, false);
  assert.equal(first.requestId, 1);
  assert.equal(first.escenarioId, 'esc-1');
  assert.deepEqual(outcome.resultKeys[0], [
    'feasible', 'plan', 'penalty', 'strategy', 'probability', 'effectiveness',
    'montecarlo_samples', 'constraint_violations', 'libertad', 'elapsed_ms',
  ]);
  assert.equal(first.result.feasible, true);
  assert.equal(first.result.strategy, 'maximo_seguridad');
  assert.equal(first.result.montecarlo_samples, 2000);
  assert.deepEqual(Object.keys(first.result.plan).sort(), ['E', 'Nota', 'P']);
  assert.ok(first.result.plan.P > 6.9 && first.result.plan.E > 6.9);
  assert.deepEqual(first.result.libertad.map((entry) => [entry.label, entry.raw]), [['Aprobar', 'Aprobar: Nota >= 4']]);

  assert.equal(second.hasError, true);
  assert.equal(second.requestId, 2);
  assert.deepEqual(outcome.withoutEscenario, [false, true, true]);
  assert.equal(typeof second.error, 'string');

  assert.equal(third.hasError, false);
  assert.equal(third.requestId, 3);
  assert.equal(third.result.strategy, 'punto_medio');
});

test('the scenarios page opens one solver worker for the scenarios it solves and terminates it when left', async () => {
  // Scenarios without stored results, so that the page has something to solve: it starts its
  // worker with the first request.
  await page.seedStore(filledStore());
  // Record the workers the page creates, then navigate inside the app: its links take the
  // router's way once it has started.
  await page.routerReady();
  await app.driver.executeScript(`
    window.__solverWorkers = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(url, options) {
        super(url, options);
        this.ended = false;
        window.__solverWorkers.push({ url: String(url), type: options && options.type, worker: this });
      }
      terminate() {
        this.ended = true;
        super.terminate();
      }
    };
    window.__navigate = (href) => {
      const link = document.createElement('a');
      link.href = href;
      document.body.append(link);
      link.click();
      link.remove();
    };
    window.__navigate('/notas/');`);
  await app.driver.wait(() => app.driver.executeScript('return window.__solverWorkers.length > 0'), 10000, 'no worker was created');
  assert.deepEqual(
    await app.driver.executeScript('return window.__solverWorkers.map((w) => [new URL(w.url).pathname, w.type, w.worker.ended])'),
    [[workerPath, 'module', false]],
  );

  const reply = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const { worker } = window.__solverWorkers[0];
    worker.addEventListener('message', (event) => {
      if (event.data.requestId === 9001) done(event.data);
    });
    worker.postMessage({ fs: 'dominio x [0, 10]\\nx >= 2', strategy: 'minimo_esfuerzo', requestId: 9001, escenarioId: 'e2e' });`);
  assert.equal(reply.hasError, false);
  assert.equal(reply.escenarioId, 'e2e');
  assert.equal(reply.result.strategy, 'minimo_esfuerzo');
  assert.equal(reply.result.feasible, true);

  await app.driver.executeScript(`window.__navigate('/ramos/')`);
  await app.driver.wait(() => app.driver.executeScript('return window.__solverWorkers[0].worker.ended'), 10000, 'the worker was not terminated');
  assert.equal(await app.driver.executeScript('return window.__solverWorkers.length'), 1);
});
