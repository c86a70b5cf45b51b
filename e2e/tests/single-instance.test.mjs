// One running instance: a later launch hands its arguments to the running one
// and exits 0; a sign-in callback among them reaches the page as events. A launch
// on the same data folder that cannot hand over does not run.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { lstat, mkdtemp, mkdir, readdir, readFile, readlink, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { childrenOf, invokeIn, openSession, startDisplay, startDriver, stop, testModeProgramPath } from '../lib/app.mjs';

const CALLBACK = 'zelbora://auth-callback?code=abc';
// The end-to-end test program: it alone takes WebDriver control from the environment.
const program = testModeProgramPath;

// The test program under WebDriver control with exactly the given arguments (the
// environment switches automation on, so no flag of ours is among them), its
// runtime folder named runtimeName.
async function startInstance(args = [], { runtimeName = 'runtime' } = {}) {
  const root = await mkdtemp(join(tmpdir(), 'zelbora-si-'));
  const env = { ...process.env, XDG_DATA_HOME: join(root, 'data'), XDG_RUNTIME_DIR: join(root, runtimeName) };
  delete env.WAYLAND_DISPLAY;
  delete env.ZELBORA_AUTOMATION;
  await mkdir(env.XDG_DATA_HOME);
  await mkdir(env.XDG_RUNTIME_DIR, { mode: 0o700 });
  const display = await startDisplay();
  env.DISPLAY = display.display;

  const instance = {
    env,
    drivers: [],
    // Opens a session on a driver of its own, which starts the program.
    async open() {
      const server = await startDriver({ ...env, ZELBORA_AUTOMATION: '1' });
      this.drivers.push(server.process);
      this.driver = await openSession(server.url, args, program);
      [this.pid] = await childrenOf(server.process.pid);
    },
    invoke(cmd, cmdArgs) {
      return invokeIn(this.driver, cmd, cmdArgs);
    },
    async quit() {
      try {
        await this.driver?.quit();
      } catch {
        // the program may be gone already
      }
      for (const driver of this.drivers) await stop(driver);
      await stop(display.process);
      await rm(root, { recursive: true, force: true });
    },
  };
  try {
    await instance.open();
  } catch (error) {
    await instance.quit();
    throw error;
  }
  return instance;
}

// Runs the program as a later launch in the instance's environment, with env's
// variables over it; its exit code and what it wrote to standard error. A launch
// still running after 20 s is ended and reported so.
function launchAgainWithErrors(instance, args, env = {}) {
  return new Promise((done, fail) => {
    const child = spawn(program, args, { env: { ...instance.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    let ended = false;
    const timer = setTimeout(() => {
      ended = true;
      child.kill('SIGKILL');
    }, 20000);
    child.stderr.setEncoding('utf8').on('data', (text) => (stderr += text));
    child.once('error', fail);
    child.once('close', (code, signal) => {
      clearTimeout(timer);
      done({ code: ended ? 'still running after 20 s' : signal ?? code, stderr });
    });
  });
}

// A later launch's exit code.
async function launchAgain(instance, args) {
  return (await launchAgainWithErrors(instance, args)).code;
}

// Records both deep-link events in the page, in the order they arrive.
async function listenForDeepLinks(instance) {
  const outcome = await instance.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    window.__seenDeepLinks = [];
    const record = (e) => window.__seenDeepLinks.push({ event: e.event, payload: e.payload });
    Promise.all([
      window.__ZELBORA__.listen('deep-link://new-url', record),
      window.__ZELBORA__.listen('deep-link-received', record),
    ]).then(() => done('listening'), (error) => done({ error: String(error) }));`);
  assert.equal(outcome, 'listening');
}

async function seenDeepLinks(instance, count) {
  await instance.driver.wait(
    () => instance.driver.executeScript(`return window.__seenDeepLinks.length >= ${count}`),
    10000,
    `fewer than ${count} deep-link events arrived`,
  );
  return instance.driver.executeScript('return window.__seenDeepLinks');
}

// Running processes of the program on the instance's display.
async function programsOn(instance) {
  const found = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if ((await readlink(`/proc/${entry}/exe`)) !== program) continue;
      const environ = (await readFile(`/proc/${entry}/environ`, 'utf8')).split('\0');
      if (environ.includes(`DISPLAY=${instance.env.DISPLAY}`)) found.push(Number(entry));
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  return found;
}

// A later launch with the callback exits 0 and raises both events in the running
// instance, which stays the only program on its display.
async function assertHandsOverCallback(instance) {
  await listenForDeepLinks(instance);
  assert.equal(await launchAgain(instance, [CALLBACK]), 0);
  assert.deepEqual((await seenDeepLinks(instance, 2)).map((seen) => seen.event), [
    'deep-link://new-url',
    'deep-link-received',
  ]);
  assert.deepEqual(await programsOn(instance), [instance.pid]);
}

test('a later launch with the sign-in callback hands it over: both events arrive in order', async () => {
  const instance = await startInstance();
  try {
    await listenForDeepLinks(instance);
    assert.equal(await launchAgain(instance, [CALLBACK]), 0);
    assert.deepEqual(await seenDeepLinks(instance, 2), [
      { event: 'deep-link://new-url', payload: [CALLBACK] },
      { event: 'deep-link-received', payload: CALLBACK },
    ]);
    assert.deepEqual(await programsOn(instance), [instance.pid]);
    assert.deepEqual(await instance.invoke('plugin:deep-link|get_current'), { value: [CALLBACK] });
  } finally {
    await instance.quit();
  }
});

test('later launches without a link, or with further arguments, raise only what their arguments hold', async () => {
  const instance = await startInstance();
  try {
    await listenForDeepLinks(instance);
    assert.equal(await launchAgain(instance, []), 0);
    assert.deepEqual(await instance.invoke('plugin:deep-link|get_current'), { value: null });
    assert.equal(await launchAgain(instance, ['--otra', CALLBACK]), 0);
    // "|" splits an argument: this one arrives as "a" and the link.
    assert.equal(await launchAgain(instance, ['a|zelbora://auth-callback?code=def']), 0);
    assert.equal(await launchAgain(instance, ['zelbora:/x']), 0);
    // Hand-overs are handled in order, so the launch without arguments raised nothing.
    assert.deepEqual(await seenDeepLinks(instance, 3), [
      { event: 'deep-link-received', payload: CALLBACK },
      { event: 'deep-link-received', payload: 'zelbora://auth-callback?code=def' },
      { event: 'deep-link://new-url', payload: ['zelbora:/x'] },
    ]);
    assert.deepEqual(await programsOn(instance), [instance.pid]);
    assert.deepEqual(await instance.invoke('plugin:deep-link|get_current'), { value: ['zelbora:/x'] });
  } finally {
    await instance.quit();
  }
});

test('a first launch with the callback as its only argument answers it from get_current', async () => {
  const instance = await startInstance([CALLBACK]);
  try {
    assert.deepEqual(await instance.invoke('plugin:deep-link|get_current'), { value: [CALLBACK] });
  } finally {
    await instance.quit();
  }
});

test('a first launch with two arguments has no current link', async () => {
  const instance = await startInstance(['--otra', CALLBACK]);
  try {
    assert.deepEqual(await instance.invoke('plugin:deep-link|get_current'), { value: null });
  } finally {
    await instance.quit();
  }
});

test('after the running instance is killed a new launch starts normally and receives hand-overs', async () => {
  const instance = await startInstance();
  try {
    const killed = instance.pid;
    process.kill(killed, 'SIGKILL');
    await instance.driver.wait(async () => !(await programsOn(instance)).includes(killed), 10000);
    await instance.open();
    assert.notEqual(instance.pid, killed);
    await assertHandsOverCallback(instance);
  } finally {
    await instance.quit();
  }
});

test('with a runtime folder too long for a socket address a later launch still hands over', async () => {
  const instance = await startInstance([], { runtimeName: `runtime-${'r'.repeat(120)}` });
  try {
    const { value: identifier } = await instance.invoke('plugin:app|identifier');
    const socket = join(instance.env.XDG_RUNTIME_DIR, `${identifier}-sic`);
    assert.ok(Buffer.byteLength(socket) >= 108, 'the socket path fits an address after all');
    assert.ok((await lstat(socket)).isSocket(), 'no socket beside the lock');
    await assertHandsOverCallback(instance);
  } finally {
    await instance.quit();
  }
});

test('a later launch gives up on a stopped instance with one line on standard error and code 1', async () => {
  const instance = await startInstance();
  try {
    process.kill(instance.pid, 'SIGSTOP');
    try {
      const { code, stderr } = await launchAgainWithErrors(instance, [CALLBACK]);
      assert.equal(code, 1);
      assert.match(stderr, /^[^\n]+\n$/);
      assert.match(stderr, /did not answer/);
      // The later launch ran no window of its own: only the stopped instance is there.
      assert.deepEqual(await programsOn(instance), [instance.pid]);
    } finally {
      process.kill(instance.pid, 'SIGCONT');
    }
    assert.equal(await launchAgain(instance, []), 0);
  } finally {
    await instance.quit();
  }
});

test('a launch on the same data folder through another runtime folder exits 1 with one line', async () => {
  const instance = await startInstance();
  try {
    const otherRuntime = `${instance.env.XDG_RUNTIME_DIR}-other`;
    await mkdir(otherRuntime, { mode: 0o700 });
    try {
      const { code, stderr } = await launchAgainWithErrors(instance, [], { XDG_RUNTIME_DIR: otherRuntime });
      assert.equal(code, 1);
      assert.match(stderr, /^[^\n]+\n$/);
      assert.match(stderr, /data folder/);
      assert.deepEqual(await programsOn(instance), [instance.pid]);
      // It left no socket behind in its own runtime folder for later launches to find.
      assert.deepEqual((await readdir(otherRuntime)).filter((name) => name.endsWith('-sic')), []);
    } finally {
      await rm(otherRuntime, { recursive: true, force: true });
    }
    // The running instance still takes hand-overs.
    await assertHandsOverCallback(instance);
  } finally {
    await instance.quit();
  }
});

test('a page cannot open the instance lock as a store, so a launch through another runtime folder still exits 1', async () => {
  const instance = await startInstance();
  try {
    // Opened as a store, the lock (not JSON) would be moved aside and a save would write an unlocked one.
    const loaded = await instance.invoke('plugin:store|load', { path: 'instance.lock', options: { autoSave: 100 } });
    if (loaded.value !== undefined) {
      await instance.invoke('plugin:store|set', { rid: loaded.value, key: 'a', value: 1 });
      await instance.invoke('plugin:store|save', { rid: loaded.value });
    }
    const otherRuntime = `${instance.env.XDG_RUNTIME_DIR}-other`;
    await mkdir(otherRuntime, { mode: 0o700 });
    try {
      const { code, stderr } = await launchAgainWithErrors(instance, [], { XDG_RUNTIME_DIR: otherRuntime });
      assert.equal(code, 1);
      assert.match(stderr, /data folder/);
      assert.deepEqual(await programsOn(instance), [instance.pid]);
    } finally {
      await rm(otherRuntime, { recursive: true, force: true });
    }
    assert.match(String(loaded.error), /keeps for itself/);
  } finally {
    await instance.quit();
  }
});
