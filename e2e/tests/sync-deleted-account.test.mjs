// A device whose account is deleted from another device, on the end-to-end test program
// (500 ms poll) against the local test backend: it signs out at its next poll and keeps
// its own data.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { pageOf } from '../lib/page.mjs';
import { coursesPage, deleteAccount, SYNC_WAIT, syncDevices, waitForStore, waitUntil } from '../lib/sync.mjs';

const SEEDED = { ACT: 's1', SEM: [['s1', { name: '2026-1' }]], s1_RMS: [['r-alg', { name: 'Álgebra', color: '#3b82f6' }]] };

const devices = syncDevices();

test('the account deleted elsewhere: the device signs out and keeps its courses, also one added after', async () => {
  const app = await devices.signedIn({ email: `olga.diaz.${Date.now()}@uni.cl`, name: 'Olga Díaz' }, { storeFile: SEEDED });
  await deleteAccount(app);

  const page = pageOf(app);
  if ((await page.path()) !== '/') await page.openSection('zelbora');
  await app.driver.wait(until.elementLocated(By.css('.account-card button[data-provider="github"]')), SYNC_WAIT, 'the card never offered the sign-in');
  // The file is written 100 ms after the change.
  await waitUntil(async () => Object.keys((await app.readStoreFile('zelbora-auth.json')) ?? {}).length === 0, 'the session file to keep nothing');

  const id = await coursesPage(app).add('Redes');
  const contents = await waitForStore(app, (c) => c.s1_RMS?.length === 2, 'both courses stored');
  assert.deepEqual(contents.s1_RMS.map(([key, course]) => [key, course.name]), [['r-alg', 'Álgebra'], [id, 'Redes']]);
});
