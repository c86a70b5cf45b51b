// A device's first sync with an account, on the end-to-end test program (500 ms poll)
// against the local test backend: a first pull that fails part-way is completed by the
// next poll, and the server keeps every row; a device signed in while offline uploads once the
// network is back, and the other device keeps no empty placeholder of its own.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { isDeepStrictEqual } from 'node:util';

import { backendTest, signInApp } from '../lib/sign-in.mjs';
import {
  cardShows,
  coursesPage,
  failOnce,
  faultAnswered,
  serverRows,
  setOnline,
  syncDevices,
  waitForStore,
  waitUntil,
} from '../lib/sync.mjs';

const run = Date.now();
const COURSES = ['Álgebra', 'Física', 'Química', 'Biología', 'Historia', 'Dibujo'].map((name, i) => [
  `r-${i + 1}`,
  { name, color: '#3b82f6' },
]);
const SEEDED = { ACT: 's1', SEM: [['s1', { name: '2026-1' }]], s1_RMS: COURSES };

const devices = syncDevices();

// What a pull that failed part-way may do before the next poll (delete nothing, here or on the
// server) is held by the unit tests of a new device's first sync, which choose when the next
// poll comes; here it comes within half a second, and the test sees the state after it.
test("a first pull whose second page fails: the next poll brings the rest, and every row stays on the server", async () => {
  const user = { email: `eva.soto.${run}@uni.cl`, name: 'Eva Soto' };
  const a = await devices.signedIn(user, { storeFile: SEEDED });
  // A has pulled its own rows back: from now on its polls ask for no rows, and the failure is B's.
  const last = Math.max(...(await serverRows(a)).map((row) => row.sequence));
  await waitForStore(
    a,
    (c) => Object.entries(c).some(([key, value]) => key.startsWith('ZELBORA_V2_WATERMARK_') && value >= last),
    "A's watermark to reach its own rows",
  );
  // Seven rows in pages of two; B's second page is answered with an error.
  await backendTest('PUT', '/settings', { rowCap: 2 });
  try {
    await failOnce('GET /rest/v1/sync_entities', 1);
    const b = await devices.signedIn(user);
    assert.ok(await faultAnswered(), 'the second page failed once');
    const contents = await waitForStore(
      b,
      (c) => c.ACT === 's1' && isDeepStrictEqual(c.SEM, SEEDED.SEM) && isDeepStrictEqual(c.s1_RMS, COURSES),
      "B to hold all of the account's data",
    );
    assert.equal(Object.keys(contents).filter((key) => key.endsWith('_RMS')).length, 1, 'no other semester on B');
  } finally {
    await backendTest('PUT', '/settings', { rowCap: null });
  }
  // In key order: B's selecting the semester wrote its row again, with a later sequence.
  const rows = (await serverRows(a)).sort((x, y) => `${x.feature}:${x.entity_id}`.localeCompare(`${y.feature}:${y.entity_id}`));
  assert.deepEqual(
    rows.map((row) => [row.feature, row.entity_id, row.payload]),
    [...COURSES.map(([id, course]) => ['ramos', id, course]), ['semesters', 's1', { name: '2026-1' }]],
    "A's data all stays on the server",
  );
});

test('a course added on a device signed in while offline reaches the other once the network is back', async () => {
  const user = { email: `ivan.mora.${run}@uni.cl`, name: 'Iván Mora' };
  // B signs in first, to an account with nothing yet: its empty placeholder stays its own.
  const b = await devices.signedIn(user);
  const a = await devices.launch();
  await setOnline(a, false);
  const { exitCode } = await signInApp(a, devices.opener, user);
  assert.equal(exitCode, 0);
  await cardShows(a, 'Sin conexión');
  const id = await coursesPage(a).add('Redes');
  assert.deepEqual(await serverRows(b, { entity_id: id }), [], 'nothing is sent while offline');

  await setOnline(a, true);
  await cardShows(a, 'Sincronizado');
  const semesterOfA = (await a.readStoreFile('zelbora.json')).ACT;
  const rows = await serverRows(b, { entity_id: id });
  assert.deepEqual(rows.map((row) => [row.semester_id, row.payload]), [[semesterOfA, { name: 'Redes', color: rows[0]?.payload?.color }]]);
  const contents = await waitForStore(
    b,
    (c) => c[`${semesterOfA}_RMS`]?.some(([key]) => key === id) && c.SEM?.length === 1,
    "B to hold A's course, in A's semester only",
  );
  assert.deepEqual([contents.ACT, contents.SEM.map(([semesterId]) => semesterId)], [semesterOfA, [semesterOfA]]);
  await waitUntil(async () => (await serverRows(b, { feature: 'semesters' })).length === 1, 'one semester row on the server');
  await cardShows(b, 'Sincronizado');
});
