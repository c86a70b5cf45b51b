// Start-up benchmark, run by hand (npm run bench): the program against a bare
// GTK + WebKitGTK window showing one static page from a custom scheme.
// For each run it prints the time from starting the program to the first paint
// of its page, and the resident memory of the program and its WebKit processes
// once the page has settled; then the medians and their ratios.
//
//   ZELBORA_BIN   the program (default ../out/shell/zelbora)
//   BARE_BIN      the bare window (default ../out/platform/bench/bare_webview_bench)
//   RUNS          runs of each (default 5)
import { mkdtemp, mkdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';

import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

import { childrenOf, programPath, startDisplay, startDriver, stop } from '../lib/app.mjs';

const barePath = resolve(
  process.env.BARE_BIN ?? join(dirname(dirname(programPath)), 'platform', 'bench', 'bare_webview_bench'),
);
const runs = Number(process.env.RUNS ?? 5);
const settleMs = 2000;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function descendants(pid) {
  const all = [pid];
  for (const child of await childrenOf(pid)) all.push(...(await descendants(child)));
  return all;
}

async function residentKiB(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const match = /VmRSS:\s+(\d+) kB/.exec(await readFile(`/proc/${pid}/status`, 'utf8'));
      if (match) total += Number(match[1]);
    } catch {
      // ended meanwhile
    }
  }
  return total;
}

async function measure(binary, env) {
  const server = await startDriver(env);
  const capabilities = new Capabilities();
  capabilities.set('webkitgtk:browserOptions', { binary, args: ['--automation'] });
  const started = Date.now();
  const driver = await WebDriver.createSession(new Executor(new HttpClient(server.url)), capabilities);
  // The first paint as the page records it, on the same clock as `started`.
  const painted = await driver.wait(
    () =>
      driver.executeScript(`
        const paint = performance.getEntriesByType('paint');
        const first = paint.find((e) => e.name === 'first-contentful-paint') ?? paint[0];
        return first ? [performance.timeOrigin, performance.timeOrigin + first.startTime] : null;`),
    30000,
  );
  const [navigationStart, firstPaint] = painted;
  await sleep(settleMs);
  const [program] = await childrenOf(server.process.pid);
  const memory = await residentKiB(await descendants(program));
  try {
    await driver.quit();
  } catch {
    // the window is gone already
  }
  await stop(server.process);
  return { ms: firstPaint - started, navigationMs: navigationStart - started, kib: memory };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const display = await startDisplay();
const root = await mkdtemp(join(tmpdir(), 'zelbora-bench-'));
const results = { zelbora: [], bare: [] };
try {
  for (let run = 0; run < runs; run++) {
    for (const [name, binary] of [
      ['zelbora', programPath],
      ['bare', barePath],
    ]) {
      const home = join(root, `${name}-${run}`);
      await mkdir(join(home, 'runtime'), { recursive: true, mode: 0o700 });
      const env = {
        ...process.env,
        DISPLAY: display.display,
        XDG_DATA_HOME: join(home, 'data'),
        XDG_CACHE_HOME: join(home, 'cache'),
        XDG_RUNTIME_DIR: join(home, 'runtime'),
      };
      delete env.WAYLAND_DISPLAY;
      const result = await measure(binary, env);
      results[name].push(result);
      console.log(`run ${run + 1} ${name.padEnd(7)} first paint ${result.ms.toFixed(0).padStart(5)} ms (page load began at ${result.navigationMs.toFixed(0).padStart(4)} ms)   RSS ${(result.kib / 1024).toFixed(1).padStart(6)} MiB`);
    }
  }
} finally {
  await stop(display.process);
  await rm(root, { recursive: true, force: true });
}

const summary = (name) => ({
  ms: median(results[name].map((r) => r.ms)),
  kib: median(results[name].map((r) => r.kib)),
});
const ours = summary('zelbora');
const bare = summary('bare');
console.log(`median  zelbora ${ours.ms.toFixed(0)} ms ${(ours.kib / 1024).toFixed(1)} MiB; bare ${bare.ms.toFixed(0)} ms ${(bare.kib / 1024).toFixed(1)} MiB`);
console.log(`ratio   time ${(ours.ms / bare.ms).toFixed(2)} (target at most 1.5)   memory ${(ours.kib / bare.kib).toFixed(2)} (target at most 1.3)`);
