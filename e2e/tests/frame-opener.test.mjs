// A related-app card opens its address through the system opener (a stand-in
// xdg-open on PATH records it) while the program's window stays where it is.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';
import { installStandInOpener } from '../lib/stand-in-opener.mjs';

let app;
let opener;
before(async () => {
  opener = await installStandInOpener();
  app = await launch();
});
after(async () => {
  await app?.quit();
  await opener?.remove();
});

const openedAddresses = () => opener.opened();

test('a related-app card opens its address without navigating the window', async () => {
  const card = await app.driver.wait(until.elementLocated(By.xpath('//button[.//span[.="Zelbora Lab"]]')), 10000);
  await card.click();
  await app.driver.wait(async () => (await openedAddresses()).length === 1, 10000, 'the opener was not called');
  assert.deepEqual(await openedAddresses(), ['https://lab.zelbora.app']);
  assert.equal(await app.driver.executeScript('return location.href'), 'app://localhost/');

  await app.driver.findElement(By.xpath('//button[.//span[.="Zelbora Mallas"]]')).click();
  await app.driver.wait(async () => (await openedAddresses()).length === 2, 10000, 'the opener was not called');
  assert.equal((await openedAddresses())[1], 'https://mallas.zelbora.app');
  assert.equal(await app.driver.executeScript('return location.href'), 'app://localhost/');
});
