// The content-security policy the program sends with its files: a page's own
// attempt at an inline script, a connection, a frame or a plug-in of another
// origin is stopped and reported; the pages' own boot scripts and the solver's
// worker run under it (as every other end-to-end test shows).
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchForFile } from '../lib/app.mjs';
import { serveLoopbackPage } from '../lib/loopback-page.mjs';

const frontendBuild = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'frontend', 'build');
let app;
let page;
launchForFile((launched) => ({ app, page } = launched));

// Runs attempt(url) in the page and waits until it settles and a policy
// violation has been reported (or 10 s have passed); the directives reported.
async function violationsOf(attempt, url) {
  return app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const seen = [];
     const record = (event) => seen.push({ directive: event.effectiveDirective, blocked: event.blockedURI });
     document.addEventListener('securitypolicyviolation', record);
     const finish = () => { document.removeEventListener('securitypolicyviolation', record); done(seen); };
     Promise.resolve()
       .then(() => (${attempt})(arguments[0]))
       .catch(() => {})
       .then(() => {
         const started = Date.now();
         const wait = () => (seen.length || Date.now() - started > 10000 ? finish() : setTimeout(wait, 20));
         wait();
       });`,
    url,
  );
}

test('the page and the solver worker are sent the policy, with the boot script and the backend named', async () => {
  await page.frameReady();
  // The worker's file as the program embeds it from the front end's build.
  const workers = await readdir(join(frontendBuild, '_app', 'immutable', 'workers'));
  const worker = workers.find((name) => name.endsWith('.js'));
  assert.ok(worker, 'the build has no worker');
  const headers = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     Promise.all([location.href, arguments[0]].map((url) => fetch(url).then((r) => r.headers.get('content-security-policy'))))
       .then(done, (error) => done(String(error)));`,
    `/_app/immutable/workers/${worker}`,
  );
  assert.equal(headers.length, 2, String(headers));
  assert.equal(headers[0], headers[1]);
  const policy = headers[0];
  assert.match(policy, /^default-src 'self'; script-src 'self' 'wasm-unsafe-eval'( 'sha256-[A-Za-z0-9+/]+=')+; /);
  assert.match(policy, /; connect-src 'self' http:\/\/127\.0\.0\.1:54321; /);
  assert.match(policy, /; object-src 'none'; base-uri 'none'; frame-src 'none'$/);
});

const attempts = [
  [
    'an inline script a page adds does not run',
    `() => { const script = document.createElement('script'); script.textContent = 'window.__injected = true;'; document.body.append(script); }`,
    'script-src-elem',
    false,
  ],
  ['a fetch to another loopback address is refused', `(url) => fetch(url)`, 'connect-src', true],
  [
    'a frame of another origin does not load',
    `(url) => { const frame = document.createElement('iframe'); frame.src = url; document.body.append(frame); }`,
    'frame-src',
    true,
  ],
  [
    'an image of another origin does not load',
    `(url) => { const image = new Image(); image.src = url; document.body.append(image); }`,
    'img-src',
    true,
  ],
];

for (const [name, attempt, directive, namesTheAddress] of attempts) {
  test(`${name}, and the violation is reported`, async () => {
    await page.frameReady();
    const foreign = await serveLoopbackPage('<!doctype html><title>ajena</title>');
    try {
      const seen = await violationsOf(attempt, foreign.url);
      assert.ok(
        seen.some((violation) => violation.directive === directive),
        `no ${directive} violation among ${JSON.stringify(seen)}`,
      );
      if (namesTheAddress) assert.ok(seen.some((violation) => violation.blocked.startsWith(foreign.url.slice(0, -1))));
      assert.equal(foreign.requests, 0, 'the other origin was reached');
      assert.equal(await app.driver.executeScript('return window.__injected ?? false'), false);
    } finally {
      await app.driver.executeScript("document.querySelectorAll('body > iframe, body > img, body > script').forEach((e) => e.remove())");
      await foreign.close();
    }
  });
}
