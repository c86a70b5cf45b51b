// WebDriver control: the shipped program takes it only from its flag --automation;
// ZELBORA_AUTOMATION=1 in the environment switches it on in the end-to-end test
// program alone.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { childrenOf, openSession, programPath, startDisplay, startDriver, stop, testModeProgramPath } from '../lib/app.mjs';

// A session that does not come is never refused: the driver keeps waiting. Where
// control is allowed the session opens within a few seconds here (the cases that
// open one show it); a program that has not given one after this long never will.
const NO_SESSION_AFTER_MS = 30000;

// Whether a driver started with ZELBORA_AUTOMATION=1 opens a session on program started with args.
async function sessionOpens(program, args, { expected }) {
  const root = await mkdtemp(join(tmpdir(), 'zelbora-automation-'));
  const env = { ...process.env, XDG_DATA_HOME: join(root, 'data'), XDG_RUNTIME_DIR: join(root, 'runtime'), ZELBORA_AUTOMATION: '1' };
  delete env.WAYLAND_DISPLAY;
  await mkdir(env.XDG_DATA_HOME);
  await mkdir(env.XDG_RUNTIME_DIR, { mode: 0o700 });
  const display = await startDisplay();
  env.DISPLAY = display.display;
  const server = await startDriver(env);
  let timer;
  try {
    const session = openSession(server.url, args, program);
    session.catch(() => {});
    const given = expected
      ? session
      : Promise.race([session, new Promise((done) => (timer = setTimeout(done, NO_SESSION_AFTER_MS, null)))]);
    const driver = await given;
    await driver?.quit().catch(() => {});
    return Boolean(driver);
  } finally {
    clearTimeout(timer);
    // A program the driver could not take control of may still be running.
    for (const pid of await childrenOf(server.process.pid)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // ended meanwhile
      }
    }
    await stop(server.process);
    await stop(display.process);
    await rm(root, { recursive: true, force: true });
  }
}

for (const [name, program, args, opens] of [
  ['zelbora with ZELBORA_AUTOMATION=1 and no flag opens no WebDriver session', programPath, [], false],
  ['zelbora with the flag opens one', programPath, ['--automation'], true],
  ['zelbora-e2e with ZELBORA_AUTOMATION=1 and no flag opens one', testModeProgramPath, [], true],
]) {
  test(name, async () => {
    assert.equal(await sessionOpens(program, args, { expected: opens }), opens);
  });
}
