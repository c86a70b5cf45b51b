// End-to-end harness: starts the real program under its own X display and
// drives it through WebKitWebDriver.
//
//   import { launch } from '../lib/app.mjs';
//   const app = await launch();       // display, driver and program; fresh data folders
//   const app = await launch({ program: testModeProgramPath })
//                                     // the same with the end-to-end test program, whose
//                                     //   front end polls the backend every 500 ms and
//                                     //   shows the developer tools
//   programVersion                    // the program's version, as frontend/package.json has it
//   app.driver                        // selenium-webdriver WebDriver on the window "main",
//                                     //   page loaded and window.__ZELBORA__ present
//   app.dataDir                       // the application-data folder (store files live here)
//   app.downloadDir                   // the download folder (XDG_DOWNLOAD_DIR), made by the
//                                     //   program when it first saves a file there
//   app.display                       // the X display, e.g. ":5", for xdotool or import
//   await app.invoke(cmd, args)       // window.__ZELBORA__.invoke in the page:
//                                     //   { value } when it resolves, { error } when it rejects
//   await app.readStoreFile(name)     // parsed JSON of a file in dataDir, null when absent
//   await app.setClock(localText)     // turns the simulated clock on at a local time such as
//                                     //   "2026-05-14T10:00"; a reload of the page loses it
//   await app.clearClock()            // turns the simulated clock off
//   await app.restart()               // ends the program, starts it again on the same data
//                                     //   folders (app.driver is a new session afterwards)
//   await app.restart({ storeFile })  // the same, writing storeFile as zelbora.json in between
//   await app.restart({ args })       //   ... with exactly these program arguments (WebDriver
//                                     //   control then comes from the environment, which only
//                                     //   the end-to-end test program honours)
//   await app.restart({ kill: true }) //   ... ending the program with SIGKILL first, as a crash
//                                     //   or a power cut would: nothing more gets written
//   await app.launchAgain(args)       // a later launch of the program in the same session
//                                     //   environment; resolves with its exit code
//   await app.quit()                  // ends program, driver and display; removes the folders
//   await app.processes()             // pids of the program and of its WebKit processes
//
//   launchForFile(ready, options)     // launch() before a file's first test, quit() after its
//                                     //   last; ready({ app, page }) gets it (page: pageOf(app))
//
// Lower-level pieces, for the start-up benchmark and tests that pass their own
// program arguments: startDisplay(), startDriver(env), openSession(url, args),
// createSession(url, browserOptions), invokeIn(driver, cmd, args), childrenOf(pid),
// descendantsOf(pid), pssKiB(pids), stop(child).
//
// Each launch gets its own XDG_DATA_HOME, XDG_RUNTIME_DIR (0700) and XDG_DOWNLOAD_DIR. The program
// is ../out/shell/zelbora unless ZELBORA_BIN names another; the test program is
// zelbora-e2e beside it (its front end built with frontend/.env.e2e).
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

import { pageOf } from './page.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
export const programPath = resolve(process.env.ZELBORA_BIN ?? join(here, '..', '..', 'out', 'shell', 'zelbora'));
export const testModeProgramPath = join(dirname(programPath), 'zelbora-e2e');
// The program's version, written once in the front end's package.json.
export const { version: programVersion } = JSON.parse(await readFile(join(here, '..', '..', 'frontend', 'package.json'), 'utf8'));

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Xvfb picks a free display itself and reports its number on fd 3.
export function startDisplay() {
  return new Promise((done, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let text = '';
    xvfb.once('error', fail);
    xvfb.once('exit', (code) => fail(new Error(`Xvfb ended with ${code}`)));
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done({ process: xvfb, display: `:${text.trim()}` });
    });
  });
}

// Minimise, maximise, dragging and closing by key need a window manager:
// without one they do nothing, so a missing openbox fails the launch.
function startWindowManager(env) {
  return new Promise((done, fail) => {
    const wm = spawn('openbox', ['--startup', 'echo zelbora-e2e-ready'], { env, stdio: ['ignore', 'pipe', 'ignore'] });
    let text = '';
    wm.once('error', (error) =>
      fail(new Error(`the end-to-end tests need the window manager openbox (scripts/setup.sh installs it): ${error.message}`)),
    );
    wm.once('exit', (code) => fail(new Error(`the window manager openbox ended with ${code} before it was ready`)));
    wm.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('zelbora-e2e-ready')) done(wm);
    });
  });
}

export async function startDriver(env) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}`;
  for (let attempt = 0; attempt < 100; attempt++) {
    try {
      const response = await fetch(`${url}/status`);
      if (response.ok) return { process: driver, url };
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  driver.kill();
  throw new Error('WebKitWebDriver did not start');
}

// A session on the driver at serverUrl with these WebKitGTK browser options, once its page
// has loaded and window.__ZELBORA__ is there.
export async function createSession(serverUrl, browserOptions) {
  const capabilities = new Capabilities();
  capabilities.set('webkitgtk:browserOptions', browserOptions);
  const driver = await WebDriver.createSession(new Executor(new HttpClient(serverUrl)), capabilities);
  await driver.wait(
    () => driver.executeScript('return document.readyState === "complete" && !!window.__ZELBORA__'),
    20000,
    'the page did not load',
  );
  return driver;
}

// A session on the driver at serverUrl, which starts the program with args.
export function openSession(serverUrl, args = ['--automation'], program = programPath) {
  return createSession(serverUrl, { binary: program, args });
}

// Processes started by the driver: the program (its WebKit helpers are its own children).
// window.__ZELBORA__.invoke in the driver's page: { value } or { error }.
export function invokeIn(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__ZELBORA__.invoke(arguments[0], arguments[1]).then(
       (value) => done({ value: value === undefined ? null : value }),
       (error) => done({ error }));`,
    cmd,
    args,
  );
}

// The front end's data module puts its clock on this property under automation only.
async function callClock(driver, method, args) {
  await driver.wait(
    () => driver.executeScript('return !!window.__ZELBORA_CLOCK__'),
    20000,
    'the clock seam did not appear',
  );
  await driver.executeScript(`window.__ZELBORA_CLOCK__[arguments[0]](...arguments[1])`, method, args);
}

export async function childrenOf(pid) {
  const children = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      // The parent pid is the second field after the parenthesised command name.
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid) children.push(Number(entry));
    } catch {
      // ended meanwhile
    }
  }
  return children;
}

/** The process and every process below it. */
export async function descendantsOf(pid) {
  const all = [pid];
  for (const child of await childrenOf(pid)) all.push(...(await descendantsOf(child)));
  return all;
}

/**
 * The sum of the processes' proportional set sizes in KiB: pages they share count once, split
 * among them. A process that ended meanwhile counts 0.
 */
export async function pssKiB(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(await readFile(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (match) total += Number(match[1]);
    } catch {
      // ended meanwhile
    }
  }
  return total;
}

// Ends the session and waits for the program to be gone, so that a new one is
// not taken for a second instance.
async function closeSession(driver, driverPid) {
  const programs = await childrenOf(driverPid);
  try {
    await driver.quit();
  } catch {
    // Ending the session closes the window, and the driver may report the window gone.
  }
  const alive = (pid) => readFile(`/proc/${pid}/stat`, 'utf8').then((stat) => !/^\S+ \(.*\) Z/.test(stat), () => false);
  for (let attempt = 0; attempt < 100; attempt++) {
    if (!(await Promise.all(programs.map(alive))).some(Boolean)) return;
    await sleep(50);
  }
  throw new Error('the program did not end');
}

const isRunning = (pid) => readFile(`/proc/${pid}/stat`, 'utf8').then((stat) => !/^\S+ \(.*\) Z/.test(stat), () => false);

// Ends the driver's program at once with SIGKILL and waits until it is gone.
async function killProgram(driverPid) {
  const programs = await childrenOf(driverPid);
  for (const pid of programs) process.kill(pid, 'SIGKILL');
  for (let attempt = 0; attempt < 100; attempt++) {
    if (!(await Promise.all(programs.map(isRunning))).some(Boolean)) return;
    await sleep(50);
  }
  throw new Error('the killed program did not end');
}

export function stop(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    child.once('exit', done);
    child.kill('SIGTERM');
  });
}

export async function launch({ program = programPath } = {}) {
  const root = await mkdtemp(join(tmpdir(), 'zelbora-e2e-'));
  const dataHome = join(root, 'data');
  const runtimeDir = join(root, 'runtime');
  await mkdir(dataHome);
  await mkdir(runtimeDir, { mode: 0o700 });

  const display = await startDisplay();
  const downloadDir = join(root, 'downloads');
  const env = {
    ...process.env,
    DISPLAY: display.display,
    XDG_DATA_HOME: dataHome,
    XDG_RUNTIME_DIR: runtimeDir,
    XDG_DOWNLOAD_DIR: downloadDir
  };
  delete env.WAYLAND_DISPLAY;
  let windowManager;
  try {
    windowManager = await startWindowManager(env);
  } catch (error) {
    await stop(display.process);
    await rm(root, { recursive: true, force: true });
    throw error;
  }
  // One driver per session: WebKitWebDriver does not start the program again for a second session.
  let server = await startDriver(env);

  const app = {
    driver: await openSession(server.url, undefined, program),
    display: display.display,
    dataDir: '',
    downloadDir,

    invoke(cmd, args) {
      return invokeIn(this.driver, cmd, args);
    },

    setClock(localText) {
      return callClock(this.driver, 'activate', [localText]);
    },

    clearClock() {
      return callClock(this.driver, 'deactivate', []);
    },

    async readStoreFile(name) {
      try {
        return JSON.parse(await readFile(join(this.dataDir, name), 'utf8'));
      } catch (error) {
        if (error.code === 'ENOENT') return null;
        throw error;
      }
    },

    async restart({ args, storeFile, kill = false } = {}) {
      if (kill) await killProgram(server.process.pid);
      await closeSession(this.driver, server.process.pid);
      await stop(server.process);
      if (storeFile) await writeFile(join(this.dataDir, 'zelbora.json'), JSON.stringify(storeFile, null, 2));
      if (args && program !== testModeProgramPath)
        throw new Error('restart({ args }) needs launch({ program: testModeProgramPath })');
      server = await startDriver(args ? { ...env, ZELBORA_AUTOMATION: '1' } : env);
      this.driver = await openSession(server.url, args, program);
    },

    async processes() {
      const pids = [];
      for (const program of await childrenOf(server.process.pid)) pids.push(...(await descendantsOf(program)));
      return pids;
    },

    launchAgain(args) {
      return new Promise((done, fail) => {
        const child = spawn(program, args, { env, stdio: 'ignore' });
        child.once('error', fail);
        child.once('exit', (code, signal) => done(signal ?? code));
      });
    },

    async quit() {
      await closeSession(this.driver, server.process.pid).catch(() => {});
      await stop(server.process);
      await stop(windowManager);
      await stop(display.process);
      await rm(root, { recursive: true, force: true });
    },
  };
  const identifier = await app.invoke('plugin:app|identifier');
  app.dataDir = join(dataHome, identifier.value);
  return app;
}

// The set-up most test files share: one program for all the file's tests, launched before the
// first and ended after the last. `ready` gets it with its page helpers, once, before any test:
//   let app;
//   let page;
//   launchForFile((launched) => ({ app, page } = launched));
export function launchForFile(ready, options) {
  let app;
  before(async () => {
    app = await launch(options);
    await ready({ app, page: pageOf(app) });
  });
  after(() => app?.quit());
}
