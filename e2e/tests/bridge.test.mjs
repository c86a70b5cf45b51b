// Page-to-native calls through window.__ZELBORA__ and their access check.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForFile, programVersion } from '../lib/app.mjs';
import { serveLoopbackPage } from '../lib/loopback-page.mjs';

let app;
let page;
launchForFile((launched) => ({ app, page } = launched));

test('admitted commands answer', async () => {
  assert.deepEqual(await app.invoke('plugin:app|name'), { value: 'Zelbora' });
  assert.deepEqual(await app.invoke('plugin:app|version'), { value: programVersion });
  assert.deepEqual(await app.invoke('plugin:window|title', { label: 'main' }), { value: 'Zelbora' });
  assert.deepEqual(await app.invoke('plugin:window|is_decorated'), { value: false });
  for (const getter of ['is_visible', 'is_resizable', 'is_maximizable', 'is_minimizable', 'is_closable', 'is_enabled']) {
    assert.deepEqual(await app.invoke(`plugin:window|${getter}`), { value: true }, getter);
  }
  const inner = await app.invoke('plugin:window|inner_position');
  assert.deepEqual(inner, await app.invoke('plugin:window|outer_position'), 'no frame around the content');
});

test('refused commands fail with the refusal text carrying their key', async () => {
  for (const key of ['plugin:fs|write_file', 'plugin:deep-link|register', 'plugin:window|set_title', 'nonsense']) {
    assert.deepEqual(await app.invoke(key), { error: `Command ${key} not allowed by ACL` });
  }
});

test('admitted commands that no set implements are not found', async () => {
  for (const key of ['plugin:tray|new', 'plugin:menu|new', 'plugin:image|new']) {
    assert.deepEqual(await app.invoke(key), { error: `Command ${key} not found` });
  }
});

test('a message that bypasses the bridge is refused', async () => {
  const outcome = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const channel = window.webkit.messageHandlers.zelbora;
    Promise.all([
      channel.postMessage(JSON.stringify({ cmd: 'plugin:app|name', args: {}, token: 'guess' })),
      // The call as an object instead of the bridge's text.
      channel.postMessage({ cmd: 'plugin:app|name', args: {} }),
    ]).then((replies) => done(replies.map((text) => JSON.parse(text))), (error) => done({ thrown: String(error) }));`);
  assert.deepEqual(outcome, [
    { ok: false, error: 'Command plugin:app|name not allowed by ACL' },
    { ok: false, error: 'Command  not allowed by ACL' },
  ]);
});

test('arguments that are no JSON value are refused in the page', async () => {
  const outcome = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    window.__ZELBORA__.invoke('plugin:app|version', () => 1).then(() => done('resolved'), (error) => done(String(error)));`);
  assert.equal(outcome, 'TypeError: the arguments are not a JSON value');
});

test('the window is 1200 by 800 and frameless', async () => {
  const { value: scale } = await app.invoke('plugin:window|scale_factor');
  assert.deepEqual(await app.invoke('plugin:window|inner_size'), { value: { width: 1200 * scale, height: 800 * scale } });
  assert.equal(await app.driver.executeScript('return location.pathname'), '/');
});

test('a page of another origin is never shown in the window, so it never gets the bridge or the token', async () => {
  const foreign = await serveLoopbackPage('<!doctype html><title>foreign</title>');
  try {
    // Asked for while the start page was still starting, the load never reached the server.
    await page.frameReady();
    await page.routerReady();
    // The driver's load returns once the load has ended, shown or stopped.
    await app.driver.get(foreign.url).catch(() => {});
    assert.equal(foreign.requests, 1);
    assert.notEqual(await app.driver.getTitle(), 'foreign');
    assert.match(await app.driver.executeScript('return location.href'), /^app:\/\/localhost\//);
    assert.deepEqual(await app.invoke('plugin:app|name'), { value: 'Zelbora' });
  } finally {
    await foreign.close();
  }
});

// A page of another origin that, inside the app page, would post on every
// message channel it finds in its frame and report what it saw.
const intruder = `<!doctype html><title>ajena</title><script>
const outcome = { bridge: typeof window.__ZELBORA__, channels: Object.keys((window.webkit && window.webkit.messageHandlers) || {}) };
parent.postMessage(outcome, '*');
</script>`;

test('a frame of another origin never gets into the app page: the content policy stops it before it loads', async () => {
  const foreign = await serveLoopbackPage(intruder);
  try {
    const outcome = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const frame = document.createElement('iframe');
       frame.src = arguments[0];
       window.addEventListener('message', (event) => {
         if (event.source === frame.contentWindow) done({ loaded: event.data });
       });
       document.addEventListener('securitypolicyviolation', (event) => {
         if (event.effectiveDirective === 'frame-src') done({ refused: event.blockedURI });
       });
       document.body.appendChild(frame);`,
      foreign.url,
    );
    await app.driver.executeScript("document.querySelectorAll('body > iframe').forEach((frame) => frame.remove())");
    assert.deepEqual(Object.keys(outcome), ['refused'], JSON.stringify(outcome));
    assert.equal(foreign.requests, 0);
  } finally {
    await foreign.close();
  }
  assert.deepEqual(await app.invoke('plugin:app|name'), { value: 'Zelbora' }, 'the app page still calls');
});
