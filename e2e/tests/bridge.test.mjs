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

// A page of another origin inside the app page: it learns whatever token the app
// page's scripts can see, then posts on every message channel it finds in its frame,
// naming the app page as its frame.
const intruder = `<!doctype html><title>ajena</title><script>
window.addEventListener('message', async (event) => {
  const token = event.data.token;
  const outcome = { bridge: typeof window.__ZELBORA__, channels: {} };
  for (const name of ['zelbora', 'bridge']) {
    const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[name];
    if (!channel) { outcome.channels[name] = 'absent'; continue; }
    outcome.channels[name] = {};
    for (const [cmd, args] of [['plugin:store|load', { path: 'zelbora.json' }], ['plugin:path|resolve_directory', { directory: 14 }]]) {
      const call = { cmd, args, token, frame: 'app://localhost/' };
      try { outcome.channels[name][cmd] = JSON.parse(await channel.postMessage(JSON.stringify({ ...call, call }))); }
      catch (error) { outcome.channels[name][cmd] = { thrown: String(error) }; }
    }
  }
  parent.postMessage(outcome, '*');
});
</script>`;

test('a frame of another origin inside the app page is refused every command', async () => {
  const foreign = await serveLoopbackPage(intruder);
  try {
    const outcome = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       // Whatever the app page's own scripts can learn of the token, the frame learns too.
       let token = 'guess';
       const channel = window.webkit.messageHandlers.zelbora;
       const post = channel.postMessage;
       channel.postMessage = function (message) {
         token = JSON.parse(message).token;
         return post.call(this, message);
       };
       window.__ZELBORA__.invoke('plugin:app|name').catch(() => {}).finally(() => {
         channel.postMessage = post;
         const frame = document.createElement('iframe');
         frame.src = arguments[0];
         window.addEventListener('message', (event) => {
           if (event.source !== frame.contentWindow) return;
           frame.remove();
           done(event.data);
         });
         frame.onload = () => frame.contentWindow.postMessage({ token }, '*');
         document.body.appendChild(frame);
       });`,
      foreign.url,
    );
    assert.equal(outcome.bridge, 'undefined');
    assert.notEqual(outcome.channels.zelbora, 'absent', 'the frame sees the pages\' message channel');
    for (const [name, calls] of Object.entries(outcome.channels)) {
      if (calls === 'absent') continue;
      for (const [cmd, reply] of Object.entries(calls)) {
        assert.deepEqual(reply, { ok: false, error: `Command ${cmd} not allowed by ACL` }, `${cmd} on ${name}`);
      }
    }
  } finally {
    await foreign.close();
  }
  assert.deepEqual(await app.invoke('plugin:app|name'), { value: 'Zelbora' }, 'the app page still calls');
});
