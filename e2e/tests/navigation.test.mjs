// The window shows only the app's own pages: a link to another site goes to the
// system opener (a stand-in xdg-open records it) and the window stays where it is.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { By } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';
import { serveLoopbackPage } from '../lib/loopback-page.mjs';
import { pageOf, WAIT } from '../lib/page.mjs';
import { installStandInOpener } from '../lib/stand-in-opener.mjs';

let app;
let opener;
let foreign;
before(async () => {
  opener = await installStandInOpener();
  foreign = await serveLoopbackPage('<!doctype html><title>ajena</title>');
  app = await launch();
  await pageOf(app).frameReady();
});
after(async () => {
  await app?.quit();
  await opener?.remove();
  await foreign?.close();
});

async function addLink(id, href) {
  await app.driver.executeScript(
    `const link = document.createElement('a');
     link.id = arguments[0];
     link.href = arguments[1];
     link.textContent = 'enlace de prueba';
     link.style.cssText = 'position:fixed;left:400px;top:300px;z-index:99999;background:#fff;padding:8px';
     document.body.appendChild(link);`,
    id,
    href,
  );
  return app.driver.findElement(By.id(id));
}

test('a plain link to another site opens in the system opener and the window stays on the app page', async () => {
  const before = await app.driver.executeScript('return location.href');
  await (await addLink('ajeno', foreign.url)).click();
  await app.driver.wait(async () => (await opener.opened()).includes(foreign.url), WAIT, 'the opener was not called');
  assert.equal(await app.driver.executeScript('return location.href'), before);
  assert.equal(foreign.requests, 0, 'the window never asked the other site for its page');
  assert.deepEqual(await app.invoke('plugin:app|name'), { value: 'Zelbora' });
});

test('a link the opener scope refuses opens nothing and the window stays', async () => {
  const before = await app.driver.executeScript('return location.href');
  const seen = (await opener.opened()).length;
  await (await addLink('archivo', 'file:///etc/hostname')).click();
  // A later link that is admitted shows the opener has handled everything before it.
  await (await addLink('correo', 'mailto:ayuda@example.com')).click();
  await app.driver.wait(async () => (await opener.opened()).length > seen, WAIT, 'the opener was not called');
  assert.deepEqual((await opener.opened()).slice(seen), ['mailto:ayuda@example.com']);
  assert.equal(await app.driver.executeScript('return location.href'), before);
});

test('a page of another site loaded without a user action does not replace the app page', async () => {
  const page = await app.driver.executeScript('return location.href');
  const seen = (await opener.opened()).length;
  // The driver's load returns once the load has ended, shown or stopped.
  await app.driver.get(foreign.url).catch(() => {});
  assert.equal(foreign.requests, 1);
  assert.equal(await app.driver.executeScript('return location.href'), page);
  assert.ok(await app.driver.executeScript('return !!window.__ZELBORA__'));
  assert.equal((await opener.opened()).length, seen, 'nothing asked by no one is opened');
});
