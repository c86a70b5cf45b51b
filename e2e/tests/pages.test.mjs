// How the pages are served and what outlives a restart.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForFile } from '../lib/app.mjs';

let app;
launchForFile((launched) => ({ app } = launched));

test('assets are served with their content types, unknown paths fall back to the start page', async () => {
  const types = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const paths = ['/', '/_app/version.json', '/robots.txt', '/no/such/page', ...[...document.scripts, ...document.querySelectorAll('link[rel=modulepreload]')]
      .map((e) => e.src || e.href).filter(Boolean).slice(0, 1).map((u) => new URL(u).pathname)];
    Promise.all(paths.map((p) => fetch(p).then((r) => [p, r.status, r.headers.get('content-type')])))
      .then(done, (e) => done(String(e)));`);
  const byPath = Object.fromEntries(types.map(([p, status, type]) => [p, { status, type }]));
  assert.deepEqual(byPath['/'], { status: 200, type: 'text/html; charset=utf-8' });
  assert.deepEqual(byPath['/no/such/page'], { status: 200, type: 'text/html; charset=utf-8' });
  assert.deepEqual(byPath['/_app/version.json'], { status: 200, type: 'application/json' });
  assert.deepEqual(byPath['/robots.txt'], { status: 200, type: 'text/plain; charset=utf-8' });
  const script = types.find(([p]) => p.endsWith('.js'));
  assert.ok(script, 'the start page refers to a script');
  assert.equal(script[2], 'text/javascript; charset=utf-8');
});

test('a page address is decoded once; one that names no asset gets the start page', async () => {
  const bodies = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const paths = ['/', '/ramos/', '/%72amos/', '/%2572amos/', '/%FF', '/%ZZ', '/ramos/%'];
    Promise.all(paths.map((p) => fetch(p).then((r) => r.text(), (e) => 'failed: ' + e)))
      .then((texts) => done(Object.fromEntries(paths.map((p, i) => [p, texts[i]]))), (e) => done(String(e)));`);
  assert.notEqual(bodies['/ramos/'], bodies['/'], 'the ramos page differs from the start page');
  const expected = { '/%72amos/': '/ramos/', '/%2572amos/': '/', '/%FF': '/', '/%ZZ': '/', '/ramos/%': '/' };
  for (const [path, page] of Object.entries(expected))
    assert.ok(bodies[path] === bodies[page], `${path} is answered with ${page}, got ${bodies[path].slice(0, 80)}`);
});

test('local storage survives a restart', async () => {
  await app.driver.executeScript('localStorage.setItem("e2e-key", "valor \\"guardado\\"")');
  await app.restart();
  assert.equal(await app.driver.executeScript('return localStorage.getItem("e2e-key")'), 'valor "guardado"');
});

test('a page from another origin gets no bridge and is refused every command', async () => {
  await app.driver.get('about:blank');
  await app.driver.wait(async () => (await app.driver.executeScript('return location.href')) === 'about:blank', 5000);
  assert.equal(await app.driver.executeScript('return typeof window.__ZELBORA__'), 'undefined');
  // The raw channel is still there; a call on it from this origin is refused.
  const outcome = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    window.webkit.messageHandlers.zelbora
      .postMessage(JSON.stringify({ cmd: 'plugin:app|name', args: {}, token: 'guess' }))
      .then((text) => done(JSON.parse(text)), (error) => done({ thrown: String(error) }));`);
  assert.deepEqual(outcome, { ok: false, error: 'Command plugin:app|name not allowed by ACL' });
});
