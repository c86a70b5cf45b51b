// Sign-in through the system browser and the callback, against the local test
// backend (scripts/backend.sh start): the account card, the session file and
// the requests the program makes.
import assert from 'node:assert/strict';
import { stat } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { By } from 'selenium-webdriver';

import { launch, testModeProgramPath } from '../lib/app.mjs';
import { backendTest, completeSignIn, signInApp } from '../lib/sign-in.mjs';
import { installStandInOpener } from '../lib/stand-in-opener.mjs';

const WAIT = 20000;
const AUTH_FILE = 'zelbora-auth.json';
const SESSION_KEY = 'sb-127-auth-token';
const VERIFIER_KEY = `${SESSION_KEY}-code-verifier`;
const ANA = { email: 'ana.rojas@uni.cl', name: 'Ana Rojas' };
const SHOTS = process.env.ZELBORA_SHOTS_DIR;

let opener;
before(async () => {
  opener = await installStandInOpener();
  await backendTest('PUT', '/settings', { tokenLifetimeSeconds: null, rowCap: null });
});
after(() => opener.remove());

// The card's text as laid out (text-transform applied), once it matches.
async function cardShows(app, ...texts) {
  let text = '';
  await app.driver
    .wait(async () => {
      text = await app.driver.executeScript(
        "const card = document.querySelector('.account-card'); return card ? card.innerText : ''",
      );
      return texts.every((t) => text.includes(t));
    }, WAIT)
    .catch(() => assert.fail(`the card shows ${JSON.stringify(text)}, not ${JSON.stringify(texts)}`));
  return text;
}

async function authFileKeys(app) {
  return Object.keys((await app.readStoreFile(AUTH_FILE)) ?? {});
}

async function waitForAuthFile(app, keys) {
  await app.driver
    .wait(async () => JSON.stringify(await authFileKeys(app)) === JSON.stringify(keys), WAIT)
    .catch(async () => assert.fail(`the session file holds ${JSON.stringify(await authFileKeys(app))}`));
}

async function requestCount(route) {
  return (await backendTest('GET', '/requests'))[route] ?? 0;
}

async function waitForRequests(route, count, timeout = WAIT) {
  const start = Date.now();
  while ((await requestCount(route)) < count) {
    if (Date.now() - start > timeout) assert.fail(`fewer than ${count} of ${route}`);
    await new Promise((done) => setTimeout(done, 200));
  }
}

async function screenshot(app, name) {
  if (!SHOTS) return;
  for (const width of [1200, 390]) {
    await app.driver.manage().window().setRect({ width, height: 800 });
    await app.driver.wait(async () => (await app.driver.executeScript('return innerWidth')) === width, WAIT);
    const { writeFile } = await import('node:fs/promises');
    await writeFile(join(SHOTS, `${name}-${width}.png`), await app.driver.takeScreenshot(), 'base64');
  }
  await app.driver.manage().window().setRect({ width: 1200, height: 800 });
}

test('signing in with GitHub through the browser and the callback, then out again', async () => {
  await backendTest('DELETE', '/requests');
  const app = await launch();
  try {
    await cardShows(app, 'Cuenta no conectada', 'Inicia sesión para respaldar tus datos.');
    const labels = await app.driver.executeScript(
      "return [...document.querySelectorAll('.account-card button')].map((b) => b.getAttribute('aria-label'))",
    );
    assert.deepEqual(labels, ['GitHub', 'Google', 'Discord']);
    const counts = await backendTest('GET', '/requests');
    assert.deepEqual(Object.keys(counts).filter((route) => route.includes('/auth/')), [], 'no sign-in call at start');
    await screenshot(app, 'signed-out');

    const { authorizeUrl, callback, exitCode } = await signInApp(app, opener, {
      provider: 'github',
      ...ANA,
      // Until the callback returns, the session file holds only the verifier.
      opened: async () => {
        await waitForAuthFile(app, [VERIFIER_KEY]);
        assert.match(JSON.parse((await app.readStoreFile(AUTH_FILE))[VERIFIER_KEY]), /^[0-9a-f]{112}$/);
      },
    });
    assert.match(
      authorizeUrl,
      /^http:\/\/127\.0\.0\.1:54321\/auth\/v1\/authorize\?provider=github&redirect_to=zelbora%3A%2F%2Fauth-callback&code_challenge=[A-Za-z0-9_-]{43}&code_challenge_method=s256(&|$)/,
    );
    assert.equal(exitCode, 0);
    assert.match(callback, /^zelbora:\/\/auth-callback\?code=/);

    const text = await cardShows(app, 'Ana Rojas', 'ana.rojas@uni.cl', 'Cerrar sesión', 'Sincronizado');
    const provider = await app.driver.findElement(By.css('.account-card [data-provider]')).getAttribute('textContent');
    assert.equal(provider.trim(), 'github');
    assert.ok(!text.includes('Cuenta no conectada'));
    await waitForAuthFile(app, [SESSION_KEY]);
    const session = JSON.parse((await app.readStoreFile(AUTH_FILE))[SESSION_KEY]);
    assert.equal(session.user.email, 'ana.rojas@uni.cl');
    assert.equal((await stat(join(app.dataDir, AUTH_FILE))).mode & 0o777, 0o600);
    await screenshot(app, 'signed-in');

    // The same callback again: its exchange fails before any request (the verifier is
    // gone with the first exchange) and changes nothing. The test's own listener,
    // registered after the program's, tells when the page has had the event.
    const exchanges = await requestCount('POST /auth/v1/token?grant_type=pkce');
    const fileBefore = await app.readStoreFile(AUTH_FILE);
    await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.__seenCallbacks = 0;
      window.__ZELBORA__.listen('deep-link-received', () => window.__seenCallbacks++).then(() => done());`);
    assert.equal(await app.launchAgain([callback]), 0);
    await app.driver.wait(() => app.driver.executeScript('return window.__seenCallbacks === 1'), WAIT);
    await cardShows(app, 'Ana Rojas', 'Cerrar sesión');
    assert.deepEqual(await app.readStoreFile(AUTH_FILE), fileBefore);
    assert.equal(await requestCount('POST /auth/v1/token?grant_type=pkce'), exchanges);

    await app.restart();
    await cardShows(app, 'Ana Rojas', 'ana.rojas@uni.cl', 'Cerrar sesión');

    const logouts = await requestCount('POST /auth/v1/logout?scope=global');
    await app.driver.findElement(By.css('.account-card button[aria-label="Cerrar sesión"]')).click();
    await cardShows(app, 'Cuenta no conectada');
    await waitForRequests('POST /auth/v1/logout?scope=global', logouts + 1);
    await waitForAuthFile(app, []);
    assert.deepEqual(await app.readStoreFile(AUTH_FILE), {});
  } finally {
    await app.quit();
  }
});

test('a start with only the callback as argument signs in', async () => {
  // The test program: it alone takes WebDriver control without the flag, which would be a second argument.
  const app = await launch({ program: testModeProgramPath });
  try {
    await cardShows(app, 'Cuenta no conectada');
    const before = (await opener.opened()).length;
    await app.driver.findElement(By.css('.account-card button[data-provider="google"]')).click();
    await app.driver.wait(async () => (await opener.opened()).length > before, WAIT);
    await waitForAuthFile(app, [VERIFIER_KEY]);
    assert.match(JSON.parse((await app.readStoreFile(AUTH_FILE))[VERIFIER_KEY]), /^[0-9a-f]{112}$/);
    const callback = await completeSignIn((await opener.opened())[before], { email: 'beto@uni.cl', name: '' });

    await app.restart({ args: [callback] });
    const text = await cardShows(app, 'beto', 'beto@uni.cl', 'Cerrar sesión');
    assert.ok(text.includes('Google'), 'the provider badge reads Google');
    await waitForAuthFile(app, [SESSION_KEY]);
  } finally {
    await app.quit();
  }
});

test('with 100 s tokens the program renews its session within 40 s', async () => {
  await backendTest('PUT', '/settings', { tokenLifetimeSeconds: 100 });
  const app = await launch();
  try {
    await signInApp(app, opener, { provider: 'discord', email: 'carla@uni.cl', name: 'Carla Díaz' });
    await cardShows(app, 'Carla Díaz', 'Discord');
    await waitForAuthFile(app, [SESSION_KEY]);
    const first = JSON.parse((await app.readStoreFile(AUTH_FILE))[SESSION_KEY]);
    const renewals = await requestCount('POST /auth/v1/token?grant_type=refresh_token');
    await waitForRequests('POST /auth/v1/token?grant_type=refresh_token', renewals + 1, 40000);
    await app.driver.wait(async () => {
      const stored = (await app.readStoreFile(AUTH_FILE))?.[SESSION_KEY];
      return stored && JSON.parse(stored).refresh_token !== first.refresh_token;
    }, WAIT);
    await cardShows(app, 'Carla Díaz', 'Cerrar sesión');
  } finally {
    await backendTest('PUT', '/settings', { tokenLifetimeSeconds: null });
    await app.quit();
  }
});
