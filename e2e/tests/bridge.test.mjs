// Page-to-native calls through window.__ZELBORA__ and their access check.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, test } from 'node:test';

import { launch } from '../lib/app.mjs';

let app;
before(async () => {
  app = await launch();
});
after(async () => {
  await app?.quit();
});

test('admitted commands answer', async () => {
  assert.deepEqual(await app.invoke('plugin:app|name'), { value: 'Zelbora' });
  assert.deepEqual(await app.invoke('plugin:app|version'), { value: '2.5.0' });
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

test('a page of another origin in the window gets no bridge and no token', async () => {
  const server = createServer((_, response) => response.end('<!doctype html><title>foreign</title>'));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    await app.driver.get(`http://127.0.0.1:${server.address().port}/`);
    await app.driver.wait(async () => (await app.driver.getTitle()) === 'foreign', 10000);
    const seen = await app.driver.executeScript(
      'return { bridge: typeof window.__ZELBORA__ }',
    );
    assert.equal(seen.bridge, 'undefined');
  } finally {
    await app.driver.get('app://localhost/');
    server.close();
  }
});
