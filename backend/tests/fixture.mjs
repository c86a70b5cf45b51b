// The recorded fixture of what the pinned backend clients send (USER_A, TOKEN_A
// and KEY stand for the user id, the access token and the publishable key; the
// front end's client test checks that the client still sends exactly this) and
// the answers the program relies on.
import { readFileSync } from 'node:fs';

import { base, key } from './helpers.mjs';

export const fixture = JSON.parse(readFileSync(new URL('./fixtures/client-requests.json', import.meta.url), 'utf8'));

const substitute = (text, session) =>
  text.replaceAll('USER_A', session.user.id).replaceAll('TOKEN_A', session.access_token).replaceAll('KEY', key);

/** Sends one recorded request as the given session; its { status, body }. */
export async function replay(request, session) {
  const headers = JSON.parse(substitute(JSON.stringify(request.headers), session));
  const response = await fetch(`${base}${substitute(request.url, session)}`, {
    method: request.method,
    headers,
    body: request.body === null ? undefined : substitute(JSON.stringify(request.body), session),
  });
  const text = await response.text();
  const body = text ? JSON.parse(text.replaceAll(session.user.id, 'USER_A')) : null;
  return { status: response.status, body };
}
