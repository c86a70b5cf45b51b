// Previous-version data found while signed in: either decision first removes the user's old
// backups from the backend and signs out. Needs the local test backend (scripts/backend.sh start).
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, test } from 'node:test';

import { By } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';
import { MIGRATION_TITLE, seedPreviousVersion, zelboraStorageKeys } from '../lib/legacy.mjs';
import { buttonByText, byText, pageOf } from '../lib/page.mjs';
import { backendTest, signInApp } from '../lib/sign-in.mjs';
import { installStandInOpener } from '../lib/stand-in-opener.mjs';

const WAIT = 20000;
const AUTH_FILE = 'zelbora-auth.json';
const SESSION_KEY = 'sb-127-auth-token';

let opener;
let app;
let page;
before(async () => {
  opener = await installStandInOpener();
  await backendTest('PUT', '/settings', { tokenLifetimeSeconds: null, rowCap: null });
  app = await launch();
  page = pageOf(app);
});
after(async () => {
  await app?.quit();
  await opener?.remove();
});

const backups = async (userId) => (await backendTest('GET', `/backups?user_id=${encodeURIComponent(userId)}`)).count;

async function signedInUserId() {
  let session;
  await app.driver.wait(async () => {
    session = (await app.readStoreFile(AUTH_FILE))?.[SESSION_KEY];
    return session !== undefined;
  }, WAIT, 'no session was saved');
  return JSON.parse(session).user.id;
}

for (const choice of ['Migrar mis datos', 'Empezar de cero']) {
  test(`"${choice}" while signed in deletes the user's backups and signs out`, async () => {
    // The card settles from its placeholder first; a sign-in button taken before that may be replaced.
    await page.waitFor(async () => (await app.driver.findElement(By.css('.account-card')).getText()).includes('Cuenta no conectada'), 'the card never showed the sign-in');
    await signInApp(app, opener, { provider: 'github', email: `legacy-${randomUUID()}@uni.cl`, name: 'Ana Rojas' });
    const userId = await signedInUserId();
    const someoneElse = randomUUID();
    await backendTest('POST', '/backups', { userId, count: 2 });
    await backendTest('POST', '/backups', { userId: someoneElse, count: 1 });
    assert.equal(await backups(userId), 2);

    await seedPreviousVersion(app);
    await page.waitFor(async () => (await app.driver.findElements(byText(MIGRATION_TITLE))).length === 1, 'no dialog for the previous data');
    await page.click(buttonByText(choice));
    await page.frameReady();

    await app.driver.wait(async () => (await app.readStoreFile(AUTH_FILE))?.[SESSION_KEY] === undefined, WAIT, 'still signed in');
    assert.equal(await backups(userId), 0);
    assert.equal(await backups(someoneElse), 1, "another user's backups stay");
    await page.waitFor(async () => (await app.driver.findElements(By.css('.account-card button[data-provider="github"]'))).length === 1, 'the card does not offer a sign-in');
    assert.deepEqual(await zelboraStorageKeys(app), ['ZELBORA_V2_DEVICE_ID']);
  });
}
