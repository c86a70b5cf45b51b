// Saves that fail in the background: the frame warns while the store file cannot be
// written, the store tries again by itself, and the warning goes once a write succeeds.
// The data folder is replaced by a file, which stops every write also for root.
import assert from 'node:assert/strict';
import { rename, rm, writeFile } from 'node:fs/promises';
import { test } from 'node:test';

import { By } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { WAIT } from '../lib/page.mjs';

let app;
let page;
launchForFile((launched) => ({ app, page } = launched));

const warningText = () =>
  app.driver.executeScript('return document.querySelector(".save-warning")?.textContent.replace(/\\s+/g, " ").trim() ?? null');

test('a store folder that cannot be written shows the warning until a retry saves the change', async () => {
  await page.frameReady();
  await page.readStore();
  assert.equal(await warningText(), null);

  const away = `${app.dataDir}.away`;
  await rename(app.dataDir, away);
  await writeFile(app.dataDir, 'in the way of the data folder');
  try {
    await page.click(By.css('nav.sidebar button[aria-label="Colapsar sidebar"]'));
    await app.driver.wait(async () => (await warningText()) !== null, WAIT, 'no warning appeared');
    const shown = await warningText();
    assert.match(shown, /^No se pudieron guardar tus datos /);
    // The reason names what failed.
    assert.match(shown, /folder|temporary file/);
  } finally {
    await rm(app.dataDir);
    await rename(away, app.dataDir);
  }

  // No further change: the store retries on its own, and its success clears the warning.
  await app.driver.wait(async () => (await warningText()) === null, 2 * WAIT, 'the warning stayed');
  const contents = await app.readStoreFile('zelbora.json');
  assert.equal(contents.PRE.layout.sidebarCollapsed, true);
});
