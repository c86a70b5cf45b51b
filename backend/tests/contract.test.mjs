// What the program relies on the backend for, against the running local backend.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { test } from 'node:test';

import { backendTest, completeSignIn } from '../../e2e/lib/sign-in.mjs';
import { auth, authorizeUrl, base, IGNORE, key, onConflict, pkcePair, rest, row, signIn, signInCode } from './helpers.mjs';

const keyFilter = (userId, entityId) =>
  `user_id=eq.${userId}&semester_id=eq.sem-1&feature=eq.ramos&entity_id=eq.${encodeURIComponent(entityId)}`;

async function insert(session, rows) {
  return rest('POST', `/sync_entities?${onConflict}&select=entity_id,sequence`, {
    token: session.access_token,
    headers: IGNORE,
    body: rows,
  });
}

async function casUpdate(session, entityId, payload, expected) {
  return rest('PATCH', `/sync_entities?${keyFilter(session.user.id, entityId)}&sequence=eq.${expected}&select=sequence`, {
    token: session.access_token,
    headers: { Prefer: 'return=representation' },
    body: { payload, device_id: 'device-1', updated_at: new Date().toISOString() },
  });
}

async function watermark(session) {
  const { body } = await rest('GET', `/user_sync_watermark?select=max_sequence&user_id=eq.${session.user.id}`, {
    token: session.access_token,
  });
  return body[0]?.max_sequence ?? 0;
}

async function allRows(session) {
  const { body } = await rest('GET', `/sync_entities?select=*&user_id=eq.${session.user.id}&order=sequence.asc`, {
    token: session.access_token,
  });
  return body;
}

test('sequences rise with every write and are never 0; updates take new ones', async () => {
  const a = await signIn();
  const first = await insert(a, [row(a.user.id, 'r1'), row(a.user.id, 'r2'), row(a.user.id, 'r3')]);
  assert.equal(first.status, 201);
  const sequences = first.body.map((r) => r.sequence);
  assert.ok(sequences.every((s) => s > 0));
  assert.deepEqual([...sequences].sort((x, y) => x - y), sequences);
  const updated = await casUpdate(a, 'r2', { name: 'otro' }, sequences[1]);
  assert.equal(updated.status, 200);
  assert.equal(updated.body.length, 1);
  assert.ok(updated.body[0].sequence > Math.max(...sequences));
  assert.equal(await watermark(a), updated.body[0].sequence);
});

test('a stale casUpdate and a duplicate insert return no row and change none', async () => {
  const a = await signIn();
  const [{ sequence }] = (await insert(a, [row(a.user.id, 'S 1/ä,x', { name: 'uno' })])).body;
  const before = await allRows(a);

  const stale = await casUpdate(a, 'S 1/ä,x', { name: 'dos' }, sequence - 1);
  assert.deepEqual([stale.status, stale.body], [200, []]);
  const zero = await casUpdate(a, 'S 1/ä,x', { name: 'dos' }, 0);
  assert.deepEqual(zero.body, []);
  const duplicate = await insert(a, [row(a.user.id, 'S 1/ä,x', { name: 'tres' })]);
  assert.deepEqual([duplicate.status, duplicate.body], [201, []]);

  assert.deepEqual(await allRows(a), before);
});

test('max_sequence is right after dropped duplicates', async () => {
  const a = await signIn();
  const inserted = (await insert(a, [row(a.user.id, 'd1'), row(a.user.id, 'd2')])).body;
  const top = Math.max(...inserted.map((r) => r.sequence));
  // Both duplicates pass the sequence trigger but are dropped: the watermark stays.
  assert.deepEqual((await insert(a, [row(a.user.id, 'd1'), row(a.user.id, 'd2')])).body, []);
  assert.equal(await watermark(a), top);
  // The next real write is above everything before it.
  const [next] = (await insert(a, [row(a.user.id, 'd3')])).body;
  assert.ok(next.sequence > top);
  assert.equal(await watermark(a), next.sequence);
});

test('parallel writes never let a reader pass a later commit', async () => {
  const a = await signIn();
  const writers = 8;
  const perWriter = 15;
  const seen = new Map();
  let done = false;
  let cursor = 0;
  let passes = 0;
  const reader = (async () => {
    // Bounded: stops once the writers are done and one last read came back.
    for (let i = 0; i < 2000; i++) {
      const finished = done;
      const { body } = await rest('GET', `/sync_entities?select=entity_id,sequence&user_id=eq.${a.user.id}&sequence=gt.${cursor}&order=sequence.asc`, {
        token: a.access_token,
      });
      for (const r of body) seen.set(r.entity_id, r.sequence);
      if (body.length) cursor = body[body.length - 1].sequence;
      passes++;
      if (finished) return;
    }
  })();
  await Promise.all(
    Array.from({ length: writers }, async (_, w) => {
      for (let i = 0; i < perWriter; i++) {
        const result = await insert(a, [row(a.user.id, `w${w}-${i}`)]);
        assert.equal(result.status, 201);
      }
    }),
  );
  done = true;
  await reader;
  assert.ok(passes > 1);
  assert.equal(seen.size, writers * perWriter, 'the reader skipped rows committed behind its cursor');
});

test('user B sees and changes none of A’s rows', async () => {
  const a = await signIn();
  const b = await signIn();
  const [{ sequence }] = (await insert(a, [row(a.user.id, 'privado', { name: 'de A' })])).body;
  const before = await allRows(a);

  const read = await rest('GET', `/sync_entities?select=*&user_id=eq.${a.user.id}`, { token: b.access_token });
  assert.deepEqual([read.status, read.body], [200, []]);
  const wm = await rest('GET', `/user_sync_watermark?select=max_sequence&user_id=eq.${a.user.id}`, { token: b.access_token });
  assert.deepEqual(wm.body, []);
  const patch = await rest('PATCH', `/sync_entities?${keyFilter(a.user.id, 'privado')}&sequence=eq.${sequence}&select=sequence`, {
    token: b.access_token,
    headers: { Prefer: 'return=representation' },
    body: { payload: { name: 'de B' } },
  });
  assert.deepEqual(patch.body, []);
  const foreign = await insert(b, [row(a.user.id, 'intruso')]);
  assert.equal(foreign.status, 403);
  const deletion = await rest('DELETE', `/sync_entities?user_id=eq.${a.user.id}`, { token: a.access_token });
  assert.equal(deletion.status, 403, 'no one may delete synced rows');
  const rpc = await rest('POST', '/rpc/delete_own_user', { token: b.access_token, body: {} });
  assert.equal(rpc.status, 204);

  assert.deepEqual(await allRows(a), before);
  const gone = await auth('GET', '/user', { token: b.access_token });
  assert.equal(gone.status, 403, 'B’s own account is gone');
  assert.equal((await auth('GET', '/user', { token: a.access_token })).status, 200);
});

test('requests without the key, or with a bad token, are refused with 401', async () => {
  const a = await signIn();
  const cases = [
    ['no key', { apikey: null, token: a.access_token }],
    ['a wrong key', { apikey: 'sb_publishable_wrong', token: a.access_token }],
    ['a forged token', { token: `${a.access_token.slice(0, -4)}AAAA` }],
    ['the key alone (anon)', {}],
  ];
  for (const [name, options] of cases) {
    const { status } = await rest('GET', `/sync_entities?select=*&user_id=eq.${a.user.id}`, options);
    assert.equal(status, 401, name);
  }
  const user = await fetch(`${base}/auth/v1/user`, { headers: { authorization: `Bearer ${a.access_token}` } });
  assert.equal(user.status, 401);
});

test('one row asked for as an object: 406 PGRST116 for none or several', async () => {
  const a = await signIn();
  await insert(a, [row(a.user.id, 'o1'), row(a.user.id, 'o2')]);
  const accept = { Accept: 'application/vnd.pgrst.object+json' };
  const one = await rest('GET', `/sync_entities?select=entity_id&${keyFilter(a.user.id, 'o1')}`, { token: a.access_token, headers: accept });
  assert.deepEqual([one.status, one.body], [200, { entity_id: 'o1' }]);
  for (const filter of [keyFilter(a.user.id, 'nada'), `user_id=eq.${a.user.id}`]) {
    const answer = await rest('GET', `/sync_entities?select=entity_id&${filter}`, { token: a.access_token, headers: accept });
    assert.equal(answer.status, 406);
    assert.equal(answer.body.code, 'PGRST116');
  }
  const bad = await rest('GET', `/sync_entities?select=secret`, { token: a.access_token });
  assert.equal(bad.status, 400);
});

test('sign-in refuses a foreign redirect, a "plain" challenge, a wrong verifier and a reused code', async () => {
  const { challenge } = pkcePair();
  const refusedAuthorize = [
    ['a foreign redirect', authorizeUrl({ challenge, redirectTo: 'https://evil.example/cb' })],
    ['a plain challenge', authorizeUrl({ challenge, method: 'plain' })],
    ['an unknown provider', authorizeUrl({ challenge, provider: 'myspace' })],
    ['a short challenge', authorizeUrl({ challenge: 'abc' })],
  ];
  for (const [name, url] of refusedAuthorize) {
    const response = await fetch(url, { redirect: 'manual' });
    assert.equal(response.status, 400, name);
  }

  const email = `u-${randomUUID()}@test.cl`;
  const wrong = await signInCode(email);
  const mismatch = await auth('POST', '/token?grant_type=pkce', { body: { auth_code: wrong.code, code_verifier: 'f'.repeat(112) } });
  assert.equal(mismatch.status, 400);
  assert.equal(mismatch.body.error_code, 'bad_code_verifier');
  // A failed attempt spends the code as well.
  const after = await auth('POST', '/token?grant_type=pkce', { body: { auth_code: wrong.code, code_verifier: wrong.verifier } });
  assert.equal(after.status, 404);

  const good = await signInCode(email);
  const first = await auth('POST', '/token?grant_type=pkce', { body: { auth_code: good.code, code_verifier: good.verifier } });
  assert.equal(first.status, 200);
  const reused = await auth('POST', '/token?grant_type=pkce', { body: { auth_code: good.code, code_verifier: good.verifier } });
  assert.equal(reused.status, 404);
  assert.equal(reused.body.error_code, 'flow_state_not_found');
});

test('a known e-mail is the same user; cancelling returns access_denied', async () => {
  const email = `u-${randomUUID()}@test.cl`;
  const one = await signIn(email, 'Ana Rojas');
  const two = await signIn(email.toUpperCase(), 'Ana Rojas');
  assert.equal(two.user.id, one.user.id);
  assert.equal(one.user.user_metadata.full_name, 'Ana Rojas');
  assert.equal(one.user.app_metadata.provider, 'github');

  const { challenge } = pkcePair();
  const cancelled = new URL(await completeSignIn(authorizeUrl({ challenge }), { cancel: true }));
  assert.equal(`${cancelled.protocol}//${cancelled.host}`, 'zelbora://auth-callback');
  assert.equal(cancelled.searchParams.get('error'), 'access_denied');
  assert.equal(cancelled.searchParams.get('code'), null);
});

test('refresh tokens rotate; the replaced one is refused after the grace period; logout ends the sessions', async (t) => {
  const a = await signIn();
  const renewed = await auth('POST', '/token?grant_type=refresh_token', { body: { refresh_token: a.refresh_token } });
  assert.equal(renewed.status, 200);
  assert.notEqual(renewed.body.refresh_token, a.refresh_token);
  assert.equal(renewed.body.user.id, a.user.id);
  // Within the grace period the replaced token still works (a retried answer).
  const retried = await auth('POST', '/token?grant_type=refresh_token', { body: { refresh_token: a.refresh_token } });
  assert.equal(retried.status, 200);

  const logout = await auth('POST', '/logout?scope=global', { token: renewed.body.access_token });
  assert.equal(logout.status, 204);
  assert.equal((await auth('GET', '/user', { token: renewed.body.access_token })).status, 403);
  const afterLogout = await auth('POST', '/token?grant_type=refresh_token', { body: { refresh_token: renewed.body.refresh_token } });
  assert.equal(afterLogout.status, 400);

  await t.test('a replaced token used after the grace period is refused', async (t) => {
    // A grace period of 1 s instead of 10 s: the rule is the same, the wait shorter.
    await backendTest('PUT', '/settings', { refreshReuseSeconds: 1 });
    t.after(() => backendTest('PUT', '/settings', { refreshReuseSeconds: null }));
    const b = await signIn();
    const rotatedBy = Date.now();
    const next = await auth('POST', '/token?grant_type=refresh_token', { body: { refresh_token: b.refresh_token } });
    assert.equal(next.status, 200);
    // Retried answers until the period ends, then the refusal.
    let late;
    const giveUp = Date.now() + 10000;
    while ((late = await auth('POST', '/token?grant_type=refresh_token', { body: { refresh_token: b.refresh_token } })).status === 200) {
      assert.ok(Date.now() < giveUp, 'the replaced token was never refused');
      await new Promise((done) => setTimeout(done, 100));
    }
    assert.ok(Date.now() - rotatedBy >= 1000, 'refused within the grace period');
    assert.equal(late.status, 400);
    assert.equal(late.body.error_code, 'refresh_token_already_used');
    // The session counts as stolen: its newest token is refused too.
    assert.equal((await auth('GET', '/user', { token: next.body.access_token })).status, 403);
  });
});

test('CORS answers the program’s origin only', async () => {
  const preflight = await fetch(`${base}/rest/v1/sync_entities`, {
    method: 'OPTIONS',
    headers: { origin: 'app://localhost', 'access-control-request-method': 'PATCH' },
  });
  assert.equal(preflight.status, 204);
  assert.equal(preflight.headers.get('access-control-allow-origin'), 'app://localhost');
  assert.match(preflight.headers.get('access-control-allow-headers'), /apikey/);
  const foreign = await fetch(`${base}/rest/v1/sync_entities`, { method: 'OPTIONS', headers: { origin: 'https://evil.example' } });
  assert.equal(foreign.headers.get('access-control-allow-origin'), null);
  assert.ok(key.startsWith('sb_publishable_'));
});

test('the recorded requests of the pinned clients replay with their answers', async () => {
  const { fixture, replay } = await import('./fixture.mjs');
  const session = await signIn();
  for (const [index, { request, answer }] of fixture.entries()) {
    assert.deepEqual(await replay(request, session), answer, `request ${index}: ${request.method} ${request.url}`);
  }
});

test('a token whose user was deleted is refused with 401 on every table request', async () => {
  const a = await signIn();
  const [{ sequence }] = (await insert(a, [row(a.user.id, 'antes')])).body;
  assert.equal((await rest('POST', '/rpc/delete_own_user', { token: a.access_token, body: {} })).status, 204);
  const requests = [
    ['read', () => rest('GET', `/sync_entities?select=*&user_id=eq.${a.user.id}`, { token: a.access_token })],
    ['watermark', () => rest('GET', `/user_sync_watermark?select=max_sequence&user_id=eq.${a.user.id}`, { token: a.access_token })],
    ['insert', () => insert(a, [row(a.user.id, 'después')])],
    ['update', () => casUpdate(a, 'antes', { name: 'otra vez' }, sequence)],
    ['deletion again', () => rest('POST', '/rpc/delete_own_user', { token: a.access_token, body: {} })],
  ];
  for (const [name, send] of requests) assert.equal((await send()).status, 401, name);
  // The sign-in interface says why: the user is gone, not merely the session.
  for (const [name, send] of [
    ['user', () => auth('GET', '/user', { token: a.access_token })],
    ['logout', () => auth('POST', '/logout?scope=global', { token: a.access_token })],
  ]) {
    const answer = await send();
    assert.equal(answer.status, 403, name);
    assert.equal(answer.body.error_code, 'user_not_found', name);
  }
  const other = await signIn();
  assert.deepEqual(await allRows(other), []);
});

test('a body over 4 MiB is refused with 413, announced or not; the server goes on answering', async () => {
  const a = await signIn();
  const big = (bytes) => [row(a.user.id, 'grande', { name: 'x'.repeat(bytes) })];
  const under = await insert(a, big(3 * 1024 * 1024));
  assert.equal(under.status, 201, 'a body under the limit is taken');
  const over = await insert(a, big(5 * 1024 * 1024));
  assert.equal(over.status, 413);
  // Without a length announced: refused once the limit is passed.
  const chunk = new TextEncoder().encode('x'.repeat(1024 * 1024));
  let sent = 0;
  const stream = new ReadableStream({
    pull(controller) {
      if (sent++ < 64) controller.enqueue(chunk);
      else controller.close();
    },
  });
  const chunked = await fetch(`${base}/rest/v1/sync_entities?${onConflict}`, {
    method: 'POST',
    headers: { apikey: key, authorization: `Bearer ${a.access_token}`, 'content-type': 'application/json', ...IGNORE },
    body: stream,
    duplex: 'half',
  });
  assert.equal(chunked.status, 413);
  assert.equal((await fetch(`${base}/__test/health`)).status, 200);
});
