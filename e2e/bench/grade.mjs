// Grade-to-prediction benchmark, run by hand after a build: in a scenario's detail, a grade typed
// and its field left (Tab) until the prediction is drawn and the page has stopped changing
// (lib/sections.mjs), beside its floor: one whole `solver_cli` run on the same rules (the text the
// page sends, with the same solver settings), from its start until it has exited. Each page
// measurement is followed by a run of the command-line solver, so both sides see the same load.
//
//   STORE  the generated store (lib/filled-store.mjs; default realistic)
//   RUNS   grades typed (default 15)
//
// Target: at most 1x the command-line run.
import { spawn } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Key } from 'selenium-webdriver';

import { STORES } from '../lib/filled-store.mjs';
import { launchOnFilledStore } from '../lib/sections.mjs';
import { median } from '../lib/stats.mjs';

const storeName = process.env.STORE ?? 'realistic';
const runs = Number(process.env.RUNS ?? 15);
const TARGET = 1;
// The scenario typed into, one of its grades, and the settings the solver worker solves with.
const SCENARIO = 'escenario-2';
const GRADE = 'T2';
const WORKER_CONFIG = { montecarlo_n: 2000, default_domain_lo: 0, default_domain_hi: 100 };
const cli = process.env.SOLVER_CLI ?? fileURLToPath(new URL('../../out/solver/solver_cli', import.meta.url));
const load = () => loadavg().map((n) => n.toFixed(1)).join(' ');

/** Milliseconds of one solver_cli run on `path`, from spawn until exit. */
function cliRun(path, strategy) {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const child = spawn(cli, [path, '--strategy', strategy, '--config', JSON.stringify(WORKER_CONFIG)], { stdio: ['ignore', 'ignore', 'pipe'] });
    let error = '';
    child.stderr.on('data', (chunk) => (error += chunk));
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve(performance.now() - start) : reject(new Error(`solver_cli: ${code} ${error}`))));
  });
}

console.log(`load average ${load()} at the start; store ${storeName}`);
const store = STORES[storeName]();
const { app, page, timer } = await launchOnFilledStore(store);
const folder = await mkdtemp(join(tmpdir(), 'zelbora-grade-bench-'));
const pageMs = [];
const cliMs = [];
try {
  const notas = await timer.openSection('notas');
  console.log(`Notas drawn with every scenario solved after ${notas.ms.toFixed(0)} ms`);
  await timer.after('click', '[aria-label="Predicción"] [data-case]:not([data-case="solving"])', null, () =>
    page.click(app.driver.findElement({ css: `[data-escenario="${SCENARIO}"]` })),
  );
  const rules = store['sem-bench_ESC'].find(([id]) => id === SCENARIO)[1];
  for (let run = 0; run < runs; run++) {
    // Each grade is one not typed before in the first 40 runs (3, 3.1, ... 6.9), so no answer the
    // page keeps holds for it: every run waits for a solve.
    const grade = (30 + (run % 40)) / 10;
    const field = await app.driver.findElement({ css: `#grade-${GRADE}` });
    await field.clear();
    await field.sendKeys(String(grade));
    const shown = await timer.after('focusout', '[aria-label="Predicción"] [data-case]', '[aria-label="Predicción"] [data-case="solving"]', () =>
      field.sendKeys(Key.TAB),
    );
    pageMs.push(shown.ms);
    // The text the page sends: the rules, then each entered grade in the order first entered.
    const entered = { ...rules.variableEntries, [GRADE]: grade };
    const text = [rules.scriptRaw, ...Object.entries(entered).map(([name, value]) => `${name} = ${value}`)].join('\n');
    const path = join(folder, `rules-${run}.txt`);
    await writeFile(path, text);
    cliMs.push(await cliRun(path, rules.lastStrategy));
  }
} finally {
  await app.quit();
  await rm(folder, { recursive: true, force: true });
}
const [p, c] = [median(pageMs), median(cliMs)];
console.log(`grade typed to prediction drawn: median ${p.toFixed(1)} ms (${Math.min(...pageMs).toFixed(0)}–${Math.max(...pageMs).toFixed(0)})`);
console.log(`solver_cli on the same rules:    median ${c.toFixed(1)} ms (${Math.min(...cliMs).toFixed(0)}–${Math.max(...cliMs).toFixed(0)})`);
console.log(`ratio ${(p / c).toFixed(2)}x; target at most ${TARGET}x${p / c > TARGET ? ', above' : ', met'}; load average ${load()}`);
