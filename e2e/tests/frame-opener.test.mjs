// A related-app card opens its address through the system opener (a stand-in
// xdg-open on PATH records it) while the program's window stays where it is.
import assert from 'node:assert/strict';
import { chmod, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';

let app;
let bin;
let opened;
before(async () => {
  bin = await mkdtemp(join(tmpdir(), 'zelbora-frame-opener-'));
  opened = join(bin, 'opened.txt');
  await writeFile(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> '${opened}'\n`);
  await chmod(join(bin, 'xdg-open'), 0o755);
  // The program inherits this PATH through the driver, so it finds the stand-in first.
  process.env.PATH = `${bin}:${process.env.PATH}`;
  app = await launch();
});
after(async () => {
  await app?.quit();
  await rm(bin, { recursive: true, force: true });
});

const openedAddresses = () => readFile(opened, 'utf8').then((text) => text.trim().split('\n'), () => []);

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
