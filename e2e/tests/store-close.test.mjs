// Closing the window while the store file cannot be written: the program keeps
// the window and tries again, then asks in a dialog of its own; "Reintentar"
// once writing works again saves the change and closes, "Cerrar sin guardar"
// closes without it. A folder in the store file's place stops every write, also
// for root.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, rm, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { afterEach, test } from 'node:test';
import { promisify } from 'node:util';

import { By } from 'selenium-webdriver';

import { sleep } from '../lib/app.mjs';
import { launchAttached } from '../lib/attached.mjs';
import { pageOf, WAIT } from '../lib/page.mjs';

const DIALOG_TITLE = 'No se pudieron guardar tus datos';

let app;
afterEach(async () => {
  await app?.quit();
  app = undefined;
});

const xdotool = async (...args) =>
  (await promisify(execFile)('xdotool', args, { env: { ...process.env, DISPLAY: app.display } })).stdout.trim();

// The program's dialog about unsaved data, once it shows (it tries to save for a
// few seconds first); xdotool fails while none does.
async function unsavedDataDialog() {
  const deadline = Date.now() + 2 * WAIT;
  for (;;) {
    assert.equal(app.program.exitCode, null, 'the program ended without asking');
    const found = await xdotool('search', '--onlyvisible', '--name', `^${DIALOG_TITLE}$`).catch(() => '');
    if (found) return found.split('\n')[0];
    assert.ok(Date.now() < deadline, 'no dialog about unsaved data');
    await sleep(100);
  }
}

// Answers the dialog by the keyboard: the dialog takes the focus first (no window manager gives it).
async function answer(dialog, keys) {
  await xdotool('windowfocus', '--sync', dialog);
  await xdotool('key', '--clearmodifiers', keys);
}

// A change made while the store file cannot be written, and closing the window: the
// program is still running, asking. Resolves with the store file's path and the
// promise of the program's exit code.
async function closeWithAFailedSave() {
  app = await launchAttached();
  const page = pageOf(app);
  await page.frameReady();
  await page.readStore();
  const store = join(app.dataDir, 'zelbora.json');
  await rm(store);
  await mkdir(store);

  await page.click(By.css('nav.sidebar button[aria-label="Colapsar sidebar"]'));
  await app.driver.wait(
    () => app.driver.executeScript('return !!document.querySelector(".save-warning")'),
    WAIT,
    'the failed save was not shown',
  );
  const ended = new Promise((done) => app.program.once('exit', (code) => done(code)));
  await page.click(By.css('header.titlebar button[aria-label="Cerrar"]'));
  const dialog = await unsavedDataDialog();
  return { store, ended, dialog };
}

test('"Reintentar" once the store can be written again saves the change and closes', async () => {
  const { store, ended, dialog } = await closeWithAFailedSave();
  await rm(store, { recursive: true });
  await answer(dialog, 'Return');
  assert.equal(await ended, 0);
  const contents = await app.readStoreFile('zelbora.json');
  assert.equal(contents.PRE.layout.sidebarCollapsed, true);
});

test('"Cerrar sin guardar" closes without the change', async () => {
  const { store, ended, dialog } = await closeWithAFailedSave();
  await answer(dialog, 'alt+s');
  assert.equal(await ended, 0);
  assert.ok((await stat(store)).isDirectory(), 'something was written in the store file\'s place');
});
