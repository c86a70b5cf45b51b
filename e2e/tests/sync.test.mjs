// Cloud sync between two devices of one account, on the end-to-end test program
// (500 ms poll) against the local test backend (scripts/backend.sh start): edits
// reaching the other device's page and store, outages of the backend's HTTP part,
// concurrent edits of one course, a row cap and edits made while signed out.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { before, test } from 'node:test';
import { isDeepStrictEqual, promisify } from 'node:util';

import { By } from 'selenium-webdriver';

import { pageOf } from '../lib/page.mjs';
import { backendTest } from '../lib/sign-in.mjs';
import {
  apiStart,
  apiStop,
  cardShows,
  CONFLICTS,
  coursesPage,
  serverRows,
  signIn,
  signOut,
  syncDevices,
  waitForStore,
  waitUntil,
} from '../lib/sync.mjs';

const SHOTS = process.env.ZELBORA_SHOTS_DIR;
// A new account per run: the backend may hold an earlier run's rows.
const USER = { email: `dana.perez.${Date.now()}@uni.cl`, name: 'Dana Pérez' };
const SEEDED = {
  ACT: 's1',
  SEM: [['s1', { name: '2026-1' }]],
  s1_RMS: [
    ['r-alg', { name: 'Álgebra', color: '#3b82f6' }],
    ['r-fis', { name: 'Física', color: '#ef4444' }],
  ],
};

const devices = syncDevices();
let a;
let b;
before(async () => {
  a = await devices.signedIn(USER, { storeFile: SEEDED });
  b = await devices.signedIn(USER);
  // B's empty placeholder semester gives way to the account's.
  await waitForStore(
    b,
    (c) => c.ACT === 's1' && isDeepStrictEqual(c.SEM, SEEDED.SEM) && isDeepStrictEqual(c.s1_RMS, SEEDED.s1_RMS),
    "B to take over the account's semester",
  );
});

const courseIn = (contents, id) => contents.s1_RMS?.find(([key]) => key === id)?.[1];
const conflictsOf = (contents) => contents[CONFLICTS] ?? [];

async function bothHold(id, course, what) {
  for (const device of [a, b]) {
    await waitForStore(device, (c) => isDeepStrictEqual(courseIn(c, id), course), `${what} on ${device === a ? 'A' : 'B'}`);
  }
}

async function bothShow(label) {
  await cardShows(a, label);
  await cardShows(b, label);
}

// The driver's element screenshots come out black here: the window's, cropped to the card.
async function cardShot(app, name) {
  if (!SHOTS) return;
  await pageOf(app).transitionsDone();
  const { x, y, width, height } = await app.driver.findElement(By.css('.account-card')).getRect();
  const window = join(SHOTS, `${name}-window.png`);
  await writeFile(window, await app.driver.takeScreenshot(), 'base64');
  const crop = `${Math.ceil(width)}x${Math.ceil(height)}+${Math.floor(x)}+${Math.floor(y)}`;
  await promisify(execFile)('convert', [window, '-crop', crop, '+repage', join(SHOTS, `${name}.png`)]);
}

test('a course added, renamed and deleted on A reaches B each time', async () => {
  const onA = coursesPage(a);
  const onB = coursesPage(b);
  const id = await onA.add('Cálculo');
  await onA.recolor(id, '#3b82f6');
  await onB.waitShown(id, 'Cálculo');
  await bothHold(id, { name: 'Cálculo', color: '#3b82f6' }, 'the new course');
  await bothShow('Sincronizado');
  await cardShot(a, 'sync-card-sincronizado');

  await onA.rename(id, 'Cálculo II');
  await onB.waitShown(id, 'Cálculo II');
  await bothHold(id, { name: 'Cálculo II', color: '#3b82f6' }, 'the rename');
  await bothShow('Sincronizado');

  await onA.remove(id);
  await onB.waitShown(id, null);
  await waitForStore(b, (c) => courseIn(c, id) === undefined, 'the deletion on B');
  const rows = await serverRows(a, { entity_id: id });
  assert.equal(rows.length, 1);
  assert.deepEqual([rows[0].feature, rows[0].semester_id, rows[0].payload], ['ramos', 's1', null], 'a tombstone row');
  await bothShow('Sincronizado');
});

test('edits of different fields made on both during an outage are both kept', async () => {
  const onA = coursesPage(a);
  const onB = coursesPage(b);
  await apiStop();
  try {
    await onA.rename('r-alg', 'Álgebra Lineal');
    await onB.recolor('r-alg', '#10b981');
    await bothShow('Error');
    await cardShot(a, 'sync-card-error');
  } finally {
    await apiStart();
  }
  await bothHold('r-alg', { name: 'Álgebra Lineal', color: '#10b981' }, 'both edits');
  await bothShow('Sincronizado');
  for (const device of [a, b]) assert.deepEqual(conflictsOf(await device.readStoreFile('zelbora.json')), []);
});

test('the same field edited on both during an outage ends with one name and one conflict entry', async () => {
  const onA = coursesPage(a);
  const onB = coursesPage(b);
  await apiStop();
  try {
    await onA.rename('r-fis', 'Física I');
    await onB.rename('r-fis', 'Física II');
    await bothShow('Error');
  } finally {
    await apiStart();
  }
  let name;
  await waitUntil(async () => {
    const [onDeviceA, onDeviceB] = await Promise.all(
      [a, b].map(async (device) => courseIn((await device.readStoreFile('zelbora.json')) ?? {}, 'r-fis')),
    );
    name = onDeviceA?.name;
    return ['Física I', 'Física II'].includes(name) && isDeepStrictEqual(onDeviceA, onDeviceB);
  }, 'A and B to agree on one name');
  await bothHold('r-fis', { name, color: '#ef4444' }, `the name ${name}`);
  await bothShow('Sincronizado');
  const entries = [
    ...conflictsOf(await a.readStoreFile('zelbora.json')),
    ...conflictsOf(await b.readStoreFile('zelbora.json')),
  ];
  assert.equal(entries.length, 1, JSON.stringify(entries));
  assert.deepEqual([entries[0].entityId, entries[0].feature, entries[0].semesterId], ['r-fis', 'ramos', 's1']);
});

test('three courses added during an outage reach B', async () => {
  const onA = coursesPage(a);
  const onB = coursesPage(b);
  const names = ['Química', 'Biología', 'Historia'];
  const ids = [];
  await apiStop();
  try {
    for (const name of names) ids.push(await onA.add(name));
    await cardShows(a, 'Error');
  } finally {
    await apiStart();
  }
  for (const [i, id] of ids.entries()) await onB.waitShown(id, names[i]);
  await waitForStore(b, (c) => ids.every((id, i) => courseIn(c, id)?.name === names[i]), 'the three courses on B');
  await bothShow('Sincronizado');
});

test('under a row cap of 5, twelve new courses reach B in several pages', async () => {
  const onA = coursesPage(a);
  const names = Array.from({ length: 12 }, (_, i) => `Electivo ${i + 1}`);
  // B looks again only when it signs back in, so all twelve wait for it at once.
  await signOut(b);
  const ids = [];
  for (const name of names) ids.push(await onA.add(name));
  await waitUntil(async () => {
    const rows = await serverRows(a, { feature: 'ramos' });
    return ids.every((id) => rows.some((row) => row.entity_id === id && row.payload));
  }, 'the twelve courses on the server');
  await backendTest('PUT', '/settings', { rowCap: 5 });
  try {
    await signIn(b, devices.opener, USER);
    await waitForStore(b, (c) => ids.every((id, i) => courseIn(c, id)?.name === names[i]), 'the twelve courses on B');
  } finally {
    await backendTest('PUT', '/settings', { rowCap: null });
  }
  const onB = coursesPage(b);
  for (const [i, id] of ids.entries()) await onB.waitShown(id, names[i]);
});

test('courses added on A while signed out reach B at the next sign-in', async () => {
  const onA = coursesPage(a);
  await signOut(a);
  const names = ['Optativo A', 'Optativo B', 'Optativo C'];
  const ids = [];
  for (const name of names) ids.push(await onA.add(name));
  await signIn(a, devices.opener, USER);
  await waitForStore(b, (c) => ids.every((id, i) => courseIn(c, id)?.name === names[i]), 'the three courses on B');
  const onB = coursesPage(b);
  for (const [i, id] of ids.entries()) await onB.waitShown(id, names[i]);
});
