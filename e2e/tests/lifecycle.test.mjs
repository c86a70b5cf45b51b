// Start and end of the program itself, outside WebDriver.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import { launch, programPath } from '../lib/app.mjs';

const run = promisify(execFile);
let app;
let root;
before(async () => {
  app = await launch(); // for its display and window manager
  root = await mkdtemp(join(tmpdir(), 'zelbora-lifecycle-'));
});
after(async () => {
  await app?.quit();
  await rm(root, { recursive: true, force: true });
});

async function start(name, env) {
  const runtime = join(root, name, 'runtime');
  await mkdir(runtime, { recursive: true, mode: 0o700 });
  const child = spawn(programPath, [], {
    env: { ...process.env, XDG_DATA_HOME: join(root, name, 'data'), XDG_RUNTIME_DIR: runtime, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const ended = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal, output })));
  return { child, ended };
}

// The program's visible window. xdotool fails both when none matches yet and
// when a window it walks past is destroyed meanwhile, so it is asked again.
async function windowOf(pid) {
  const env = { ...process.env, DISPLAY: app.display };
  const deadline = Date.now() + 20000;
  for (;;) {
    try {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { env });
      const [window] = stdout.trim().split('\n');
      if (window) return window;
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
    assert.ok(Date.now() < deadline, 'the program showed no window');
    await new Promise((done) => setTimeout(done, 50));
  }
}

test('without a display the program fails with one line and exit code 101', async () => {
  const { ended } = await start('no-display', { DISPLAY: '', WAYLAND_DISPLAY: '' });
  const { code, output } = await ended;
  assert.equal(code, 101);
  assert.equal(output.trim().split('\n').length, 1, output);
});

test('closing the window ends the program with exit code 0 and no output', async () => {
  const { child, ended } = await start('close', { DISPLAY: app.display });
  const window = await windowOf(child.pid);
  const env = { ...process.env, DISPLAY: app.display };
  // A key sent as the window becomes active can come before it has the keyboard and be lost, so
  // it goes again, each time to that window made active, until the program has ended.
  let result = null;
  ended.then((value) => (result = value));
  while (!result) {
    const active = await run('xdotool', ['windowactivate', '--sync', window], { env }).then(() => true, () => false);
    if (!active || result) break;
    await run('xdotool', ['key', '--clearmodifiers', 'alt+F4'], { env });
    await Promise.race([ended, new Promise((done) => setTimeout(done, 1000))]);
  }
  assert.deepEqual(await ended, { code: 0, signal: null, output: '' });
});

test('SIGTERM ends the program with exit code 0', async () => {
  const { child, ended } = await start('term', { DISPLAY: app.display });
  await windowOf(child.pid);
  child.kill('SIGTERM');
  assert.deepEqual(await ended, { code: 0, signal: null, output: '' });
});
