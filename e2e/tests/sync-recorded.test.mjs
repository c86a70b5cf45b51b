// Cloud sync acts only on changes a device recorded, on the end-to-end test program (500 ms
// poll) against the local test backend: a restart on a file with a malformed record deletes
// nothing, a device shared by two accounts sends neither account's rows to the other, and an
// edit made while signed out survives the next sign-in on every device.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { isDeepStrictEqual } from 'node:util';

import { buttonByText, pageOf } from '../lib/page.mjs';
import { cardShows, coursesPage, serverRows, signIn, signOut, syncDevices, waitForStore } from '../lib/sync.mjs';

const run = Date.now();
const user = (name) => ({ email: `${name.toLowerCase().replace(' ', '.')}.${run}@uni.cl`, name });
const seeded = (semester, courses) => ({
  ACT: semester,
  SEM: [[semester, { name: `Semestre ${semester}` }]],
  [`${semester}_RMS`]: courses.map(([id, name]) => [id, { name, color: '#3b82f6' }]),
});

const devices = syncDevices();

const coursesOf = (contents, semester) => Object.fromEntries(contents[`${semester}_RMS`] ?? []);
const tombstones = (rows) => rows.filter((row) => row.payload === null).map((row) => `${row.feature}:${row.entity_id}`);
const keysOf = (rows) => rows.map((row) => `${row.semester_id}:${row.entity_id}`).sort();

test('a synced device restarted on a file with one malformed record deletes nothing anywhere', async () => {
  const account = user('Ana Rojas');
  const courses = [['m-1', 'Álgebra'], ['m-2', 'Física'], ['m-3', 'Química']];
  const a = await devices.signedIn(account, { storeFile: seeded('m', courses) });
  const b = await devices.signedIn(account);
  await waitForStore(b, (c) => c.ACT === 'm' && Object.keys(coursesOf(c, 'm')).length === 3, "B to take the account's semester");
  await waitForStore(a, (c) => c['ZELBORA_V2_LKS_SEQ_m_ramos_m-3'] > 0, 'A to know its courses synced');
  // The file as a faulty write could leave it: one synced course without its name.
  const file = await pageOf(a).readStore();
  file.m_RMS = file.m_RMS.map(([id, course]) => (id === 'm-2' ? [id, { color: course.color }] : [id, course]));
  await a.restart({ storeFile: file });
  const page = pageOf(a);
  await page.frameReady();
  await page.waitFor(async () => (await page.dialogTitle()) === 'No se pudieron leer algunos datos', 'no notice of the record left out');
  await page.click(buttonByText('Entendido'));
  await page.dialogsGone();
  await cardShows(a, 'Sincronizado');
  // A poll of B after A's whole upload: anything A sent has reached it.
  await coursesPage(a).add('Biología');
  await waitForStore(b, (c) => Object.values(coursesOf(c, 'm')).some((course) => course.name === 'Biología'), 'the new course on B');
  assert.deepEqual(tombstones(await serverRows(a)), []);
  const onB = coursesOf(await pageOf(b).readStore(), 'm');
  assert.deepEqual(
    courses.map(([id]) => onB[id]?.name),
    courses.map(([, name]) => name),
  );
});

test('a device used by two accounts in turn leaves each account with only its own rows', async () => {
  const first = user('Bea Soto');
  const second = user('Carla Díaz');
  // The second account's own device, with its semester.
  const other = await devices.signedIn(second, { storeFile: seeded('q', [['q-1', 'Arte']]) });
  const shared = await devices.signedIn(first, { storeFile: seeded('p', [['p-1', 'Historia'], ['p-2', 'Dibujo']]) });
  await signOut(shared);
  await signIn(shared, devices.opener, second);
  await waitForStore(shared, (c) => coursesOf(c, 'q')['q-1']?.name === 'Arte', "the second account's course on the shared device");
  // Added to the first account's semester while the second is signed in.
  const added = await coursesPage(shared).add('Música');
  await cardShows(shared, 'Sincronizado');
  await signOut(shared);
  await signIn(shared, devices.opener, first);
  await waitForStore(shared, (c) => c[`ZELBORA_V2_LKS_SEQ_p_ramos_${added}`] > 0, 'the course added meanwhile to reach the first account');
  assert.deepEqual(keysOf(await serverRows(other)), ['q:q', 'q:q-1']);
  assert.deepEqual(keysOf(await serverRows(shared)), [`p:${added}`, 'p:p', 'p:p-1', 'p:p-2'].sort());
  assert.deepEqual(tombstones(await serverRows(shared)), []);
});

test('an edit made while signed out survives the next sign-in on every device', async () => {
  const account = user('Dora Vega');
  const a = await devices.signedIn(account, { storeFile: seeded('e', [['e-1', 'Cálculo']]) });
  const b = await devices.signedIn(account);
  await waitForStore(b, (c) => coursesOf(c, 'e')['e-1']?.name === 'Cálculo', "B to take the account's course");
  await signOut(a);
  await coursesPage(a).rename('e-1', 'Cálculo II');
  await coursesPage(b).recolor('e-1', '#10b981');
  await cardShows(b, 'Sincronizado');
  await signIn(a, devices.opener, account);
  const merged = { name: 'Cálculo II', color: '#10b981' };
  for (const app of [a, b]) {
    await waitForStore(app, (c) => isDeepStrictEqual(coursesOf(c, 'e')['e-1'], merged), `the merged course on ${app === a ? 'A' : 'B'}`);
  }
  const [row] = await serverRows(a, { entity_id: 'e-1' });
  assert.deepEqual(row.payload, merged);
});
