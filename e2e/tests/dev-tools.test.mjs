// The developer tools are switched off in this build: their address leads home and nothing offers them.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';

let app;
let page;
launchForFile(async (launched) => {
  ({ app, page } = launched);
  await page.frameReady();
});

test('"/dev-tools/" lands on "/" with no panel and no entry', async () => {
  await page.openSection('horarios');
  await app.driver.executeScript(`const link = document.createElement('a'); link.href = '/dev-tools/'; document.body.append(link); link.click(); link.remove();`);
  await page.waitForPath('/');
  await page.frameReady();
  const text = await app.driver.executeScript('return document.body.textContent');
  assert.equal(text.includes('Viaje en el Tiempo'), false);
  assert.equal((await app.driver.findElements(By.css('[data-section="dev-tools"]'))).length, 0);
});
