// Sign-in through the local test backend (scripts/backend.sh), as a person
// would do it in the browser, and the backend's test hooks.
//
//   await completeSignIn(authorizeUrl, { email, name })   // -> the callback address with ?code=
//   await completeSignIn(authorizeUrl, { cancel: true })  // -> the callback with error=access_denied
//   await signInApp(app, opener, { provider, email, name, opened })
//       presses the provider's button on the account card, follows the address the
//       stand-in opener recorded (after `await opened(address)`, when given), submits
//       the user and hands the callback over in a second launch, started at calledBackAt
//       (ms since the epoch), as the browser would;
//       -> { authorizeUrl, callback, exitCode, calledBackAt }
//   await backendTest('PUT', '/settings', { tokenLifetimeSeconds: 100 })
//   await backendTest('GET', '/requests')  // request counts by "METHOD /route"
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';

import { By } from 'selenium-webdriver';

const envFile = fileURLToPath(new URL('../../frontend/.env', import.meta.url));

async function publicSetting(name) {
  const text = await readFile(envFile, 'utf8');
  return new RegExp(`^${name}="(.*)"$`, 'm').exec(text)?.[1];
}

export const backendUrl = () => publicSetting('PUBLIC_SUPABASE_URL');
export const backendKey = () => publicSetting('PUBLIC_SUPABASE_PUBLISHABLE_KEY');

export async function backendTest(method, path, body) {
  const response = await fetch(`${await backendUrl()}/__test${path}`, {
    method,
    headers: { apikey: await backendKey(), 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`backend test hook ${method} ${path}: ${response.status}`);
  return response.status === 204 ? null : response.json();
}

function locationOf(response, base) {
  const location = response.headers.get('location');
  if (response.status !== 302 || !location) throw new Error(`expected a redirect, got ${response.status}`);
  return new URL(location, base).toString();
}

// The provider page of the stand-in: a form with e-mail and name, "Continuar" and "Cancelar".
export async function completeSignIn(authorizeUrl, { email = '', name = '', cancel = false } = {}) {
  const page = locationOf(await fetch(authorizeUrl, { redirect: 'manual' }), authorizeUrl);
  const html = await (await fetch(page)).text();
  if (!html.includes('Continuar') || !html.includes('Cancelar')) throw new Error('not the provider page');
  const answer = await fetch(page, {
    method: 'POST',
    redirect: 'manual',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ email, name, action: cancel ? 'cancel' : 'continue' }).toString(),
  });
  return answer.headers.get('location') ?? locationOf(answer, page);
}

const PROVIDER_LABELS = { github: 'GitHub', google: 'Google', discord: 'Discord' };

export async function signInApp(app, opener, { provider = 'github', email, name, opened }) {
  const before = (await opener.opened()).length;
  const button = await app.driver.wait(
    async () => (await app.driver.findElements(By.css(`button[data-provider="${provider}"]`)))[0],
    10000,
    `no sign-in button for ${PROVIDER_LABELS[provider]}`,
  );
  await button.click();
  let authorizeUrl;
  await app.driver.wait(
    async () => {
      authorizeUrl = (await opener.opened())[before];
      return authorizeUrl !== undefined;
    },
    10000,
    'the sign-in address was not opened',
  );
  if (opened) await opened(authorizeUrl);
  const callback = await completeSignIn(authorizeUrl, { email, name });
  const calledBackAt = Date.now();
  const exitCode = await app.launchAgain([callback]);
  return { authorizeUrl, callback, exitCode, calledBackAt };
}
