// When the page process of the window dies, the start page comes back and the
// store, which lives in the program itself, has lost nothing; when it dies again
// soon after, a dialog says so and the program ends once the store is written.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import { afterEach, test } from 'node:test';
import { promisify } from 'node:util';

import { childrenOf } from '../lib/app.mjs';
import { launchAttached } from '../lib/attached.mjs';
import { pageOf, WAIT } from '../lib/page.mjs';

let app;
afterEach(async () => {
  await app?.quit();
  app = undefined;
});

async function pageProcesses() {
  const pids = [];
  for (const pid of await childrenOf(app.program.pid)) {
    const command = await readFile(`/proc/${pid}/cmdline`, 'utf8').catch(() => '');
    if (command.split('\0')[0].endsWith('/WebKitWebProcess')) pids.push(pid);
  }
  return pids;
}

// Kills the page processes; resolves once a new one has started, unless told not to wait.
async function killPageProcess({ restarts = true } = {}) {
  const killed = await pageProcesses();
  assert.ok(killed.length > 0, 'the program has a page process');
  for (const pid of killed) process.kill(pid, 'SIGKILL');
  if (!restarts) return;
  await app.driver.wait(async () => (await pageProcesses()).some((pid) => !killed.includes(pid)), WAIT * 2);
}

async function call(cmd, args) {
  const answer = await app.invoke(cmd, args);
  assert.ok(!('error' in answer), `${cmd}: ${answer.error}`);
  return answer.value;
}

// A long save delay: the value is only in the program's memory when the page dies.
async function setUnsavedValue() {
  const rid = await call('plugin:store|load', { path: 'marca.json', options: { autoSave: 600000 } });
  await call('plugin:store|set', { rid, key: 'nota', value: 'antes del cierre' });
  return rid;
}

test('a killed page process brings the start page back with the store intact', async () => {
  app = await launchAttached();
  const page = pageOf(app);
  await page.frameReady();
  await app.driver.get('app://localhost/ramos');
  await page.frameReady();
  const rid = await setUnsavedValue();

  await killPageProcess();
  // The driver ends its session with the page process; a new one finds the page the program shows.
  await app.reattach();
  await page.frameReady();
  assert.equal(await app.driver.executeScript('return location.pathname'), '/');
  assert.equal(app.program.exitCode, null, 'the program keeps running');
  assert.equal(await call('plugin:store|load', { path: 'marca.json' }), rid, 'the store is the one loaded before');
  assert.deepEqual(await call('plugin:store|get', { rid, key: 'nota' }), ['antes del cierre', true]);
  await call('plugin:store|save', { rid });
  assert.deepEqual(await app.readStoreFile('marca.json'), { nota: 'antes del cierre' });
});

test('a page process that dies again soon after: a dialog, then the program writes the store and ends with 101', async () => {
  app = await launchAttached();
  await pageOf(app).frameReady();
  await setUnsavedValue();
  const ended = new Promise((done) => app.program.once('exit', (code) => done(code)));
  const xdotool = async (...args) =>
    (await promisify(execFile)('xdotool', args, { env: { ...process.env, DISPLAY: app.display } })).stdout.trim();
  const windows = async () => (await xdotool('search', '--onlyvisible', '--name', '^Zelbora$').catch(() => '')).split('\n');
  const [main] = await windows();

  await killPageProcess();
  // Only once the start page is back is the process that shows it known: a new page
  // process seen earlier may be a spare one, whose end the window does not feel.
  await app.reattach();
  await pageOf(app).frameReady();
  await killPageProcess({ restarts: false });
  let dialog;
  await app.driver.wait(async () => (dialog = (await windows()).find((id) => id && id !== main)), WAIT, 'no dialog');
  assert.equal(app.program.exitCode, null, 'the program waits for the dialog');
  // The dialog's one button, "Cerrar", spans its bottom edge.
  const geometry = await xdotool('getwindowgeometry', '--shell', dialog);
  const { X, Y, WIDTH, HEIGHT } = Object.fromEntries(geometry.split('\n').map((line) => line.split('=')));
  await xdotool('mousemove', String(Number(X) + Number(WIDTH) / 2), String(Number(Y) + Number(HEIGHT) - 12), 'click', '1');

  assert.equal(await ended, 101);
  assert.deepEqual(await app.readStoreFile('marca.json'), { nota: 'antes del cierre' });
});

// Without a GPU, GL is software-rendered and the page process paints on the CPU;
// a choice made in the environment is kept.
const hasRenderNode = await readdir('/dev/dri').then(
  (names) => names.some((name) => name.startsWith('renderD')),
  () => false,
);
for (const [setting, expected] of [
  [undefined, process.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING ?? (hasRenderNode ? undefined : '1')],
  ['0', '0'],
]) {
  test(`the page process's CPU painting with WEBKIT_SKIA_ENABLE_CPU_RENDERING ${setting ?? 'unset'}`, async () => {
    app = await launchAttached({
      extraEnv: setting === undefined ? {} : { WEBKIT_SKIA_ENABLE_CPU_RENDERING: setting },
    });
    const [pid] = await pageProcesses();
    assert.ok(pid, 'the program has a page process');
    const environment = (await readFile(`/proc/${pid}/environ`, 'utf8')).split('\0');
    const value = environment.find((entry) => entry.startsWith('WEBKIT_SKIA_ENABLE_CPU_RENDERING='))?.split('=')[1];
    assert.equal(value, expected);
  });
}
