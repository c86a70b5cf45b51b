// The developer tools are switched off in this build: their address leads home and nothing offers them.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { By } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';
import { pageOf } from '../lib/page.mjs';

let app;
let page;
before(async () => {
  app = await launch();
  page = pageOf(app);
  await page.frameReady();
});
after(async () => {
  await app?.quit();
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
