// Start-up benchmark, run by hand (npm run bench): the program against a bare
// GTK + WebKitGTK window showing one static page from a custom scheme. Both
// paint the same way: on the CPU where GL is software-rendered.
//
// Every time is measured from the start of the program's process, as the
// kernel records it (/proc/<pid>/stat), so launching WebDriver is not counted:
//   page load   the page's navigation start (performance.timeOrigin)
//   first paint the first frame on screen: the page's first contentful paint
//               (the program's loading screen, the bare page's heading)
//   drawn       the "content-drawn" mark, set after the frame that first
//               shows the content: the program's dashboard with its widgets
//               (their fade-in not counted), the bare page's heading
// Memory is the sum of the proportional set sizes (PSS) of the program and its
// WebKit processes once the page has settled (loaded, entrance animations ended),
// so shared pages count once.
// The program starts on an empty store, on the realistic one and on ten times it (lib/filled-store.mjs),
// each compared with the bare window, and the filled stores with the empty one. The programs take
// turns run by run. Cold runs start on fresh data and cache folders (holding only the store file);
// warm runs reuse the folders of a first, unmeasured run.
//
//   ZELBORA_BIN   the program (default ../out/shell/zelbora)
//   BARE_BIN      the bare window (default ../out/platform/bench/bare_webview_bench)
//   RUNS          measured runs of each program per cache state (default 10)
import { mkdtemp, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';

import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

import { childrenOf, descendantsOf, programPath, pssKiB, startDisplay, startDriver, stop } from '../lib/app.mjs';
import { STORES } from '../lib/filled-store.mjs';
import { median, spread } from '../lib/stats.mjs';

const barePath = resolve(
  process.env.BARE_BIN ?? join(dirname(dirname(programPath)), 'platform', 'bench', 'bare_webview_bench'),
);
const runs = Number(process.env.RUNS ?? 10);
const TARGETS = { paint: 1.2, drawn: 1.3, pss: 1.3 };
// The ten-times store beside the empty one, in time on screen and memory.
const STORE_TARGET = 1.25;

// Wall-clock start of a process in ms since the epoch: boot time plus the
// process's start in clock ticks (100 per second on Linux).
async function processStartMs(pid) {
  const boot = Number(/^btime (\d+)$/m.exec(await readFile('/proc/stat', 'utf8'))[1]);
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
  const ticks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  return boot * 1000 + ticks * 10;
}

const MILESTONES = `
  const first = performance.getEntriesByName('first-contentful-paint')[0];
  const drawn = performance.getEntriesByName('content-drawn')[0];
  if (!first || !drawn) return null;
  return { origin: performance.timeOrigin, paint: first.startTime, drawn: drawn.startTime };`;

// Settled: the page has loaded and its entrance animations have ended (one that never
// ends, such as a pulse, does not hold it back); until then the memory holds what only
// the animation needs, such as the layer of a section sliding in.
const SETTLED = `
  return document.readyState === 'complete' &&
    document.getAnimations().every((a) => a.playState === 'finished' || a.effect?.getComputedTiming().endTime === Infinity);`;

async function measure(binary, env) {
  const server = await startDriver(env);
  const capabilities = new Capabilities();
  capabilities.set('webkitgtk:browserOptions', { binary, args: ['--automation'] });
  const driver = await WebDriver.createSession(new Executor(new HttpClient(server.url)), capabilities);
  try {
    const seen = await driver.wait(() => driver.executeScript(MILESTONES), 30000, 'no paint was recorded');
    await driver.wait(() => driver.executeScript(SETTLED), 30000, 'the page did not settle');
    const [program] = await childrenOf(server.process.pid);
    const started = await processStartMs(program);
    const kib = await pssKiB(await descendantsOf(program));
    return {
      load: seen.origin - started,
      paint: seen.origin + seen.paint - started,
      drawn: seen.origin + seen.drawn - started,
      kib,
    };
  } finally {
    const programs = await childrenOf(server.process.pid);
    await driver.quit().catch(() => {});
    await stop(server.process);
    await ended(programs);
  }
}

const isRunning = (pid) =>
  readFile(`/proc/${pid}/stat`, 'utf8').then((stat) => !/^\S+ \(.*\) Z/.test(stat), () => false);

// A program left running (its session's end was lost on a busy machine) would
// take the next warm run's launch for a second instance: end it.
async function ended(pids) {
  for (const pid of pids) {
    for (let wait = 0; (await isRunning(pid)) && wait < 100; wait++) {
      if (wait === 40) process.kill(pid, 'SIGKILL');
      await new Promise((done) => setTimeout(done, 50));
    }
  }
}

// The machine's one-minute load average, printed beside every figure: a busy
// machine moves both programs' times.
const load = () => loadavg()[0].toFixed(1);


const display = await startDisplay();
const root = await mkdtemp(join(tmpdir(), 'zelbora-bench-'));
// Name, binary, and the store file its data folder starts with (none for an empty store).
const programs = [
  ['zelbora', programPath, null],
  ['realistic', programPath, JSON.stringify(STORES.realistic())],
  ['tenfold', programPath, JSON.stringify(STORES.tenfold())],
  ['bare', barePath, null],
];

async function folders(name, store) {
  const home = join(root, name);
  await mkdir(join(home, 'runtime'), { recursive: true, mode: 0o700 });
  if (store !== null) {
    const dataDir = join(home, 'data', 'com.zelbora.planner');
    await mkdir(dataDir, { recursive: true, mode: 0o700 });
    await writeFile(join(dataDir, 'zelbora.json'), store, { mode: 0o600 });
  }
  const env = {
    ...process.env,
    DISPLAY: display.display,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
  };
  delete env.WAYLAND_DISPLAY;
  delete env.ZELBORA_AUTOMATION;
  return env;
}

const results = {};
try {
  for (const state of ['cold', 'warm']) {
    const warmEnv = {};
    if (state === 'warm') {
      for (const [name, binary, store] of programs) {
        warmEnv[name] = await folders(`${name}-warm`, store);
        await measure(binary, warmEnv[name]);
      }
    }
    for (let run = 0; run < runs; run++) {
      // Turn which program goes first.
      const order = [...programs.slice(run % programs.length), ...programs.slice(0, run % programs.length)];
      for (const [name, binary, store] of order) {
        const env = state === 'warm' ? warmEnv[name] : await folders(`${name}-cold-${run}`, store);
        const result = await measure(binary, env);
        (results[`${state} ${name}`] ??= []).push(result);
        console.log(
          `${state} run ${String(run + 1).padStart(2)} ${name.padEnd(9)}` +
            ` page load ${result.load.toFixed(0).padStart(5)} ms  first paint ${result.paint.toFixed(0).padStart(5)} ms` +
            `  drawn ${result.drawn.toFixed(0).padStart(5)} ms  PSS ${(result.kib / 1024).toFixed(1).padStart(6)} MiB  load ${load()}`,
        );
      }
    }
  }
} finally {
  await stop(display.process);
  await rm(root, { recursive: true, force: true });
}

console.log(`\nmedian (spread) from process start; load average now ${load()}`);
for (const state of ['cold', 'warm']) {
  const figures = {};
  for (const [name] of programs) {
    const list = results[`${state} ${name}`];
    figures[name] = {};
    for (const key of ['load', 'paint', 'drawn', 'kib']) figures[name][key] = median(list.map((r) => r[key]));
    console.log(
      `${state} ${name.padEnd(9)} page load ${figures[name].load.toFixed(0)} ms (${spread(list.map((r) => r.load))})` +
        `  first paint ${figures[name].paint.toFixed(0)} ms (${spread(list.map((r) => r.paint))})` +
        `  drawn ${figures[name].drawn.toFixed(0)} ms (${spread(list.map((r) => r.drawn))})` +
        `  PSS ${(figures[name].kib / 1024).toFixed(1)} MiB`,
    );
  }
  for (const name of ['zelbora', 'realistic', 'tenfold']) {
    const ratio = (key) => figures[name][key] / figures.bare[key];
    console.log(
      `${state} ${name.padEnd(9)} / bare  first paint ${ratio('paint').toFixed(2)} (target at most ${TARGETS.paint})` +
        `  drawn ${ratio('drawn').toFixed(2)} (target at most ${TARGETS.drawn})` +
        `  PSS ${ratio('kib').toFixed(2)} (target at most ${TARGETS.pss})`,
    );
  }
  for (const name of ['realistic', 'tenfold']) {
    const ratio = (key) => figures[name][key] / figures.zelbora[key];
    console.log(
      `${state} ${name.padEnd(9)} / empty store  drawn ${ratio('drawn').toFixed(2)}  PSS ${ratio('kib').toFixed(2)}` +
        ` (target for ten times the store at most ${STORE_TARGET} in both)`,
    );
  }
}
