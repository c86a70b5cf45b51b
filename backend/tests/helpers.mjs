// Helpers of the contract tests: PKCE sign-in of a fresh user and plain table
// requests, against the running local backend (scripts/backend.sh start).
import { createHash, randomBytes, randomUUID } from 'node:crypto';

import { backendKey, backendUrl, completeSignIn } from '../../e2e/lib/sign-in.mjs';

export const base = await backendUrl();
export const key = await backendKey();
export const CALLBACK = 'zelbora://auth-callback';

export function pkcePair() {
  const verifier = randomBytes(56).toString('hex').slice(0, 112);
  const challenge = createHash('sha256').update(verifier).digest('base64url');
  return { verifier, challenge };
}

export function authorizeUrl({ provider = 'github', redirectTo = CALLBACK, challenge, method = 's256' }) {
  const query = new URLSearchParams({ provider, redirect_to: redirectTo, code_challenge: challenge, code_challenge_method: method });
  return `${base}/auth/v1/authorize?${query}`;
}

export async function auth(method, path, { body, token } = {}) {
  const response = await fetch(`${base}/auth/v1${path}`, {
    method,
    headers: { apikey: key, authorization: `Bearer ${token ?? key}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : null };
}

/** A code for a new sign-in of that user, and the verifier that goes with it. */
export async function signInCode(email, name = 'Prueba') {
  const { verifier, challenge } = pkcePair();
  const callback = new URL(await completeSignIn(authorizeUrl({ challenge }), { email, name }));
  return { code: callback.searchParams.get('code'), verifier };
}

/** Signs a fresh (or the given) user in; the session as the service returns it. */
export async function signIn(email = `u-${randomUUID()}@test.cl`, name = 'Prueba') {
  const { code, verifier } = await signInCode(email, name);
  const { status, body } = await auth('POST', '/token?grant_type=pkce', { body: { auth_code: code, code_verifier: verifier } });
  if (status !== 200) throw new Error(`exchange failed: ${status}`);
  return body;
}

export async function rest(method, pathAndQuery, { token, body, headers = {}, apikey = key } = {}) {
  const all = { 'content-type': 'application/json', ...headers };
  if (apikey !== null) all.apikey = apikey;
  all.authorization = `Bearer ${token ?? apikey}`;
  const response = await fetch(`${base}/rest/v1${pathAndQuery}`, {
    method,
    headers: all,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : null };
}

export const row = (userId, entityId, payload = { name: entityId }, extra = {}) => ({
  user_id: userId,
  semester_id: 'sem-1',
  feature: 'ramos',
  entity_id: entityId,
  payload,
  device_id: 'device-1',
  updated_at: new Date().toISOString(),
  ...extra,
});

export const IGNORE = { Prefer: 'resolution=ignore-duplicates,return=representation' };
export const onConflict = 'on_conflict=user_id,semester_id,feature,entity_id';
