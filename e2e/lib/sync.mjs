// Cloud sync between devices of one account: programs signed in through the local
// test backend (scripts/backend.sh start), the account card's status, the courses
// page's edits and the backend's side (its rows, an outage of its HTTP part).
//
//   const devices = syncDevices()         // at a file's top: its devices, opener and clean-up
//   const a = await devices.signedIn(user, { storeFile, timeout })   // as signedInDevice
//   const c = await devices.launch()      // the test program on fresh data folders, signed out
//   await signIn(c, devices.opener, user) // devices.opener: the stand-in opener of the file
//   const device = await signedInDevice(opener, user, { storeFile, timeout })
//       the end-to-end test program (500 ms poll) on fresh data folders, on storeFile
//       when given, signed in as user ({ email, name }) and showing "Sincronizado"
//   await signIn(app, opener, user, { timeout }); await signOut(app)   // from the card
//   await cardShows(app, 'Error')         // the dashboard's account card shows that status
//   const courses = coursesPage(app)      // the courses page: add, rename, recolor, remove
//   await waitForStore(app, check, what)  // the store file once check(contents) holds
//   await serverRows(app, filters)        // sync_entities rows as app's user, e.g. { entity_id }
//   await deleteAccount(app)              // app's account deleted with its session, as from another device
//   await apiStop(); await apiStart()     // the stand-in's HTTP part down and up again
//   await waitUntil(check, what)          // polls check() until it is truthy (every 100 ms)
//   await setOnline(app, false)           // the page's network flag, through the window's events
//   await failOnce(route, pass)           // the stand-in answers one request of route with 503
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { By, Key, until } from 'selenium-webdriver';

import { launch, testModeProgramPath } from './app.mjs';
import { pageOf } from './page.mjs';
import { backendKey, backendTest, backendUrl, signInApp } from './sign-in.mjs';
import { installStandInOpener } from './stand-in-opener.mjs';

// Generous: a change crosses two 500 ms polls and a few requests, on a busy machine.
export const SYNC_WAIT = 30000;
export const STORE = 'zelbora.json';
export const CONFLICTS = 'ZELBORA_V2_UNRESOLVED_CONFLICTS';
const SESSION_KEY = 'sb-127-auth-token';
const backendScript = fileURLToPath(new URL('../../scripts/backend.sh', import.meta.url));

export async function waitUntil(check, what, timeout = SYNC_WAIT, stepMs = 100) {
  const start = Date.now();
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() - start > timeout) assert.fail(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, stepMs));
  }
}

export async function waitForStore(app, check, what, timeout = SYNC_WAIT) {
  let contents = null;
  await waitUntil(async () => check((contents = (await app.readStoreFile(STORE)) ?? {})), what, timeout);
  return contents;
}

/** The active semester's courses in the store file: [id, record] pairs. */
export const storedCourses = (contents) => contents[`${contents.ACT}_RMS`] ?? [];
export const courseNamed = (contents, name) => storedCourses(contents).find(([, course]) => course.name === name);

async function backend(command) {
  await promisify(execFile)(backendScript, [command]);
}
export const apiStop = () => backend('api-stop');

/** Raises the window's "offline" or "online" event, which the page's network flag follows. */
export async function setOnline(app, online) {
  await app.driver.executeScript('window.dispatchEvent(new Event(arguments[0]))', online ? 'online' : 'offline');
}

/** After `pass` more requests of route ("METHOD /path") go through, the next one fails with 503. */
export async function failOnce(route, pass = 0) {
  await backendTest('PUT', '/fault', { route, pass, status: 503 });
}

/** Whether the failure set by failOnce was answered. */
export async function faultAnswered() {
  return (await backendTest('GET', '/fault')).fault === null;
}
export const apiStart = () => backend('api-start');

// The session app saved after its sign-in.
const savedSession = (app) =>
  waitUntil(async () => {
    const saved = (await app.readStoreFile('zelbora-auth.json'))?.[SESSION_KEY];
    return saved && JSON.parse(saved);
  }, 'the saved session');

/** Deletes app's account with its own session, as its other device's settings page would. */
export async function deleteAccount(app) {
  const session = await savedSession(app);
  const response = await fetch(`${await backendUrl()}/rest/v1/rpc/delete_own_user`, {
    method: 'POST',
    headers: { apikey: await backendKey(), authorization: `Bearer ${session.access_token}`, 'content-type': 'application/json' },
    body: '{}',
  });
  if (!response.ok) throw new Error(`deleting the account: ${response.status}`);
}

/** Rows of sync_entities that app's signed-in user may read, filtered by equal columns. */
export async function serverRows(app, filters = {}) {
  const session = await savedSession(app);
  const query = new URLSearchParams({ select: '*', order: 'sequence.asc' });
  for (const [column, value] of Object.entries(filters)) query.set(column, `eq.${value}`);
  const response = await fetch(`${await backendUrl()}/rest/v1/sync_entities?${query}`, {
    headers: { apikey: await backendKey(), authorization: `Bearer ${session.access_token}` },
  });
  if (!response.ok) throw new Error(`reading sync_entities: ${response.status}`);
  return response.json();
}

const statusText = (app) =>
  app.driver.executeScript(
    "const pill = document.querySelector('.account-card [data-status]'); return pill ? pill.textContent.trim() : null",
  );

/** Waits for the dashboard's account card to show the status label, opening the dashboard if need be. */
export async function cardShows(app, label, timeout = SYNC_WAIT) {
  const page = pageOf(app);
  if ((await page.path()) !== '/') await page.openSection('zelbora');
  let shown = null;
  await app.driver
    .wait(async () => (shown = await statusText(app)) === label, timeout)
    .catch(() => assert.fail(`the account card shows ${JSON.stringify(shown)}, not ${JSON.stringify(label)}`));
}

/** Signs app in as user from the dashboard's card and waits for the first sync to settle. */
export async function signIn(app, opener, user, { timeout = SYNC_WAIT } = {}) {
  const page = pageOf(app);
  if ((await page.path()) !== '/') await page.openSection('zelbora');
  const { exitCode } = await signInApp(app, opener, user);
  assert.equal(exitCode, 0);
  await cardShows(app, 'Sincronizado', timeout);
}

export async function signOut(app) {
  const page = pageOf(app);
  if ((await page.path()) !== '/') await page.openSection('zelbora');
  await page.click(By.css('.account-card button[aria-label="Cerrar sesión"]'));
  await app.driver.wait(until.elementLocated(By.css('.account-card button[data-provider="github"]')), SYNC_WAIT);
}

export async function signedInDevice(opener, user, { storeFile, timeout } = {}) {
  const app = await launch({ program: testModeProgramPath });
  try {
    if (storeFile) await app.restart({ storeFile });
    await pageOf(app).frameReady();
    await signIn(app, opener, user, { timeout });
    return app;
  } catch (error) {
    await app.quit();
    throw error;
  }
}

/**
 * The devices of one test file, called at its top level. Before the file's tests: the stand-in
 * opener, and the stand-in's token lifetime and row cap at their defaults. After them, whatever
 * a test left behind: the HTTP part up again, no fault waiting, no row cap, every device quit
 * and the opener removed.
 */
export function syncDevices() {
  const apps = [];
  let opener;
  let ready;
  // Node 20 runs a file's top-level before hooks side by side, so a device also waits for this itself.
  const setUp = () =>
    (ready ??= (async () => {
      opener = await installStandInOpener();
      await backendTest('PUT', '/settings', { tokenLifetimeSeconds: null, rowCap: null });
    })());
  before(setUp);
  after(async () => {
    await apiStart().catch(() => {});
    await backendTest('PUT', '/fault', {}).catch(() => {});
    await backendTest('PUT', '/settings', { rowCap: null }).catch(() => {});
    for (const app of apps.splice(0)) await app.quit();
    await opener?.remove();
  });
  return {
    get opener() {
      return opener;
    },
    async signedIn(user, options) {
      await setUp();
      const app = await signedInDevice(opener, user, options);
      apps.push(app);
      return app;
    },
    async launch() {
      await setUp();
      const app = await launch({ program: testModeProgramPath });
      apps.push(app);
      await pageOf(app).frameReady();
      return app;
    },
  };
}

// One sendKeys call per step: the driver drops the text typed after a chord in the same call.
async function replaceText(field, text) {
  await field.click();
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
  await field.sendKeys(Key.BACK_SPACE);
  await field.sendKeys(text);
  await field.sendKeys(Key.ENTER);
}

/** The courses page of app, driven as a user would. Ids are the courses' record ids. */
export function coursesPage(app) {
  const driver = () => app.driver;
  const page = pageOf(app);
  const drawer = () => driver().findElement(By.css('[role="dialog"][data-form]'));

  async function openDrawer(id) {
    await page.click(By.css(`[data-course="${id}"]`));
    await driver().wait(
      () =>
        driver().executeScript(`return [...document.querySelectorAll('[role="dialog"][data-form]')]
          .some((d) => !d.closest('[inert]') && d.textContent.trim().startsWith('Detalle del Ramo'))`),
      SYNC_WAIT,
      'the course drawer did not open',
    );
    await page.transitionsDone();
    return drawer();
  }

  // The drawer takes no Escape (it would drop a name being typed): its close button, as a user would.
  async function closeDrawer() {
    await page.click(By.css('[role="dialog"][data-form] button[aria-label="Cerrar"]'));
    await page.dialogsGone();
  }

  const courses = {
    async open() {
      if ((await page.path()) !== '/ramos/') await page.openSection('ramos');
      await driver().wait(until.elementLocated(By.css('#semesters')), SYNC_WAIT, 'the courses page did not appear');
    },

    /** Adds a course by name; resolves with its id once it is stored. */
    async add(name) {
      await courses.open();
      const field = await driver().wait(until.elementLocated(By.css('input[placeholder="Agregar ramo..."]')), SYNC_WAIT);
      await field.sendKeys(name, Key.ENTER);
      const contents = await waitForStore(app, (c) => courseNamed(c, name), `the course ${name} to be stored`);
      return courseNamed(contents, name)[0];
    },

    async rename(id, name) {
      await courses.open();
      const panel = await openDrawer(id);
      await replaceText(await panel.findElement(By.css('input[aria-label="Nombre del Ramo"]')), name);
      await waitForStore(app, (c) => storedCourses(c).some(([key, r]) => key === id && r.name === name), `${id} named ${name}`);
      await closeDrawer();
    },

    async recolor(id, color) {
      await courses.open();
      const panel = await openDrawer(id);
      await panel.findElement(By.css(`[aria-label="Elegir color ${color}"]`)).click();
      await waitForStore(app, (c) => storedCourses(c).some(([key, r]) => key === id && r.color === color), `${id} in ${color}`);
      await closeDrawer();
    },

    async remove(id) {
      await courses.open();
      await page.click(By.css(`[data-course="${id}"] [aria-label="Eliminar ramo"]`));
      const modal = await driver().wait(
        until.elementLocated(By.xpath('//*[@role="dialog" and .//*[normalize-space()="¿Confirmar eliminación?"]]')),
        SYNC_WAIT,
      );
      await page.transitionsDone();
      await modal.findElement(By.xpath('.//button[normalize-space()="Eliminar"]')).click();
      await waitForStore(app, (c) => !storedCourses(c).some(([key]) => key === id), `${id} to be removed`);
      await page.dialogsGone();
    },

    /** The names on the page's course rows, by course id. */
    shown() {
      return driver().executeScript(
        `return Object.fromEntries([...document.querySelectorAll('[data-course]')]
          .map((row) => [row.dataset.course, row.textContent.replace(/\\s+/g, ' ').trim()]))`,
      );
    },

    /** Waits until the page lists course id with a text containing name (or no such row, for null). */
    async waitShown(id, name) {
      await courses.open();
      let shown;
      await waitUntil(async () => {
        shown = (await courses.shown())[id];
        return name === null ? shown === undefined : shown?.includes(name);
      }, `the courses page to ${name === null ? `drop ${id}` : `show ${name}`} (it shows ${JSON.stringify(shown)})`);
    },
  };
  return courses;
}
