// Store files, file listing, paths and the system opener, driven from the page.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';

import { By, Key } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';
import { installStandInOpener } from '../lib/stand-in-opener.mjs';

const WAIT = 10000;
const STORE = 'data-commands-e2e.json';
const LATE = 'data-commands-e2e-late.json';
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

async function value(cmd, args) {
  const answer = await app.invoke(cmd, args);
  assert.equal(answer.error, undefined, `${cmd}: ${answer.error}`);
  return answer.value;
}

const openedLines = () => opener.opened();

async function waitForOpened(count) {
  await app.driver.wait(async () => (await openedLines()).length >= count, WAIT, 'the opener was not started');
  return openedLines();
}

// Closes the window the way its title-bar button does, waits until `written`
// holds, then starts the program again. Ending the WebDriver session instead
// would kill the program before it could write anything.
async function closeWindowAndRestart(written) {
  // The window may be gone before the script's answer arrives.
  await app.driver.executeScript("window.__ZELBORA__.invoke('plugin:window|close')").catch(() => undefined);
  const deadline = Date.now() + WAIT;
  while (!(await written())) {
    assert.ok(Date.now() < deadline, 'nothing was written when the window closed');
    await new Promise((done) => setTimeout(done, 50));
  }
  await app.restart();
}

test('values set by a page survive closing the window at once, in the two-space form', async () => {
  const rid = await value('plugin:store|load', { path: STORE, options: { autoSave: 100 } });
  await value('plugin:store|set', { rid, key: 'zeta', value: { a: [1, 2], b: 'texto ñ' } });
  await value('plugin:store|set', { rid, key: 'alpha', value: false });
  await value('plugin:store|set', { rid, key: 'empty', value: [] });
  await value('plugin:store|set', { rid, key: 'gone', value: 1 });
  assert.equal(await value('plugin:store|delete', { rid, key: 'gone' }), true);
  // With a write delay of a minute only the write on exit can save this one.
  const late = await value('plugin:store|load', { path: LATE, options: { autoSave: 60000 } });
  await value('plugin:store|set', { rid: late, key: 'k', value: 'v' });
  await closeWindowAndRestart(async () => (await app.readStoreFile(LATE)) !== null);

  const expected = { zeta: { a: [1, 2], b: 'texto ñ' }, alpha: false, empty: [] };
  assert.equal(await readFile(join(app.dataDir, STORE), 'utf8'), JSON.stringify(expected, null, 2));
  assert.equal(await readFile(join(app.dataDir, LATE), 'utf8'), '{\n  "k": "v"\n}');
  const again = await value('plugin:store|load', { path: STORE, options: { autoSave: 100 } });
  assert.deepEqual(await value('plugin:store|keys', { rid: again }), ['zeta', 'alpha', 'empty']);
  assert.deepEqual(await value('plugin:store|get', { rid: again, key: 'zeta' }), [expected.zeta, true]);
  assert.deepEqual(await value('plugin:store|get', { rid: again, key: 'gone' }), [null, false]);
});

test('a load after a page reload sees the same store', async () => {
  const rid = await value('plugin:store|load', { path: STORE, options: { autoSave: 100 } });
  await value('plugin:store|set', { rid, key: 'beforeReload', value: 'sí' });
  await app.driver.navigate().refresh();
  await app.driver.wait(() => app.driver.executeScript('return !!window.__ZELBORA__'), WAIT);
  assert.equal(await value('plugin:store|load', { path: STORE, options: { autoSave: 100 } }), rid);
  assert.deepEqual(await value('plugin:store|get', { rid, key: 'beforeReload' }), ['sí', true]);
});

test('a store path outside the application-data folder is refused', async () => {
  const answer = await app.invoke('plugin:store|load', { path: '../escape.json' });
  assert.match(String(answer.error), /plain file name/);
});

test('the store inspector can list the data folder and size its files', async () => {
  // A store file of its own to list and size.
  const listed = 'data-commands-e2e-listed.json';
  const rid = await value('plugin:store|load', { path: listed, options: { autoSave: 100 } });
  await value('plugin:store|set', { rid, key: 'listed', value: true });
  await app.driver.wait(async () => (await app.readStoreFile(listed))?.listed === true, WAIT, 'the store file was not written');
  const folder = await value('plugin:path|resolve_directory', { directory: 'AppData' });
  assert.equal(folder, app.dataDir);
  const entries = await value('plugin:fs|read_dir', { path: folder });
  const entry = entries.find((e) => e.name === listed);
  assert.deepEqual(entry, { name: listed, isDirectory: false, isFile: true, isSymlink: false });
  const file = await value('plugin:path|join', { paths: [folder, listed] });
  const bytes = Buffer.byteLength(await readFile(join(app.dataDir, listed), 'utf8'));
  assert.equal(await value('plugin:fs|size', { path: file }), bytes);

  const parent = dirname(folder);
  assert.equal((await app.invoke('plugin:fs|read_dir', { path: parent })).error, `forbidden path: ${parent}`);
  const escape = `${folder}/../x`;
  assert.equal((await app.invoke('plugin:fs|read_dir', { path: escape })).error, `forbidden path: ${escape}`);
});

test('open_url hands web addresses to the system opener and refuses other schemes', async () => {
  const before = (await openedLines()).length;
  assert.equal(await value('plugin:opener|open_url', { url: 'https://example.com/zelbora?x=1' }), null);
  const lines = await waitForOpened(before + 1);
  assert.equal(lines.at(-1), 'https://example.com/zelbora?x=1');

  for (const url of ['file:///etc/passwd', 'zelbora://auth-callback?code=1']) {
    const answer = await app.invoke('plugin:opener|open_url', { url });
    assert.equal(answer.error, `URL not allowed by the opener scope: ${url}`);
  }
  const named = await app.invoke('plugin:opener|open_url', { url: 'https://example.com', with: 'firefox' });
  assert.ok(named.error);
  assert.equal((await openedLines()).length, before + 1);
});

test('a click on an external link opens it with the system opener and the window stays', async () => {
  const page = await app.driver.getCurrentUrl();
  const handles = await app.driver.getAllWindowHandles();
  await app.driver.executeScript(`
    const add = (id, href, target) => {
      const a = document.createElement('a');
      a.id = id; a.href = href; a.target = target; a.textContent = id;
      a.style.cssText = 'position:fixed;top:' + (10 + 30 * document.querySelectorAll('a.e2e').length) +
        'px;left:10px;z-index:99999;background:#fff;padding:4px';
      a.className = 'e2e';
      document.body.appendChild(a);
      return a;
    };
    add('handled', 'https://example.org/handled', '_blank').addEventListener('click', (e) => e.preventDefault());
    add('external', 'https://example.org/ruta?q=1', '_blank');
    add('mail', 'mailto:ana@example.com', '');
  `);
  const before = (await openedLines()).length;

  await app.driver.findElement(By.id('handled')).click();
  await app.driver.findElement(By.id('external')).click();
  await waitForOpened(before + 1);
  // Without a target, Ctrl held makes the link external.
  const mail = await app.driver.findElement(By.id('mail'));
  await app.driver.actions().keyDown(Key.CONTROL).click(mail).keyUp(Key.CONTROL).perform();
  const lines = await waitForOpened(before + 2);
  assert.deepEqual(lines.slice(before), ['https://example.org/ruta?q=1', 'mailto:ana@example.com']);
  assert.equal(await app.driver.getCurrentUrl(), page);
  assert.deepEqual(await app.driver.getAllWindowHandles(), handles);
});
