// Sync benchmark, run by hand after a build and `scripts/backend.sh start`
// (npm run bench:sync, or npm run bench:sync -- 5000 for other record counts, comma-separated;
// by default 1,000 and 5,000): device A holds that many records that were never synced (a
// quarter each of courses, timetable entries, scenarios and to-dos in one semester) and signs
// in, which uploads them; then device B signs in to the same account. Printed for the client's
// own page size and again under a backend row cap of 100:
//   the floors: one bulk insert of the same rows straight to the backend, and one paged read
//     of them (the watermark, then pages as the client asks for them);
//   A's upload, from the sign-in's callback (the page taking over the address the browser
//     handed to the program) until the dashboard shows "Sincronizado" (the server's rows are
//     counted afterwards);
//   B's download, from its callback until its store holds them all (read through the store's
//     own commands; the file, written 100 ms after the last change, is printed beside it) and
//     its dashboard shows them (the to-dos' count);
//   each against its floor, with the target of at most 5 times it; and the hand-over before
//     the callback (the second launch that passes the address to the running program);
//   both timelines: the page's sign-in and sync marks (callback, session, first poll, each
//     page fetched and applied), in ms from the callback;
//   the store commands each page called over the bridge, per record;
//   the backend's request counts by route over the two devices' part.
import { loadavg } from 'node:os';

import { signIn as signInUser } from '../../backend/tests/helpers.mjs';
import { launch, testModeProgramPath } from '../lib/app.mjs';
import { pageOf } from '../lib/page.mjs';
import { backendKey, backendTest, backendUrl, signInApp } from '../lib/sign-in.mjs';
import { installStandInOpener } from '../lib/stand-in-opener.mjs';
import { cardShows, serverRows, waitForStore, waitUntil } from '../lib/sync.mjs';

const COUNTS = (process.argv[2] ?? '1000,5000').split(',').map(Number);
const PAGE = 1000; // the client's page size
const DEADLINE = 600000;
const TARGET = 5; // times the floor

function seededStore(records) {
  const PER_FEATURE = Math.ceil(records / 4);
  const ids = (prefix) => Array.from({ length: PER_FEATURE }, (_, i) => `${prefix}${i + 1}`);
  const courses = ids('r');
  return {
    ACT: 's1',
    SEM: [['s1', { name: '2026-1' }]],
    s1_RMS: courses.map((id, i) => [id, { name: `Ramo ${i + 1}`, color: '#3b82f6' }]),
    s1_SCH: ids('e').map((id, i) => [
      id,
      { id, category: 'class', ramoId: courses[i], daysOfWeek: [1 + (i % 5)], startTime: '08:00', endTime: '09:30' },
    ]),
    s1_ESC: ids('esc').map((id, i) => [
      id,
      { ramoId: courses[i], name: `Escenario ${i + 1}`, scriptRaw: '', variableEntries: {}, renderTypes: [], lastStrategy: 'punto_medio', lastHash: '' },
    ]),
    s1_TOD: ids('t').map((id, i) => [
      id,
      { text: `Tarea ${i + 1}`, completed: false, ramoId: courses[i], createdAt: '2026-03-01T12:00:00.000Z' },
    ]),
  };
}

const FEATURES = { s1_RMS: 'ramos', s1_SCH: 'schedule', s1_ESC: 'escenarios', s1_TOD: 'todos' };
const recordCount = (contents) => Object.keys(FEATURES).reduce((sum, key) => sum + (contents[key]?.length ?? 0), 0);

async function table(method, path, token, body) {
  const response = await fetch(`${await backendUrl()}/rest/v1${path}`, {
    method,
    headers: {
      apikey: await backendKey(),
      authorization: `Bearer ${token}`,
      'content-type': 'application/json',
      prefer: 'resolution=ignore-duplicates,return=representation',
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status}`);
  return response.json();
}

/** The same rows straight to the backend as a fresh user: one bulk insert, then one paged read. */
async function floors(seeded) {
  const session = await signInUser(`floor.${Date.now()}@uni.cl`, 'Piso');
  const userId = session.user.id;
  const now = new Date().toISOString();
  const rows = Object.entries(FEATURES).flatMap(([key, feature]) =>
    seeded[key].map(([id, payload]) => ({
      user_id: userId, semester_id: 's1', feature, entity_id: id, payload, device_id: 'floor', updated_at: now,
    })),
  );
  let start = Date.now();
  await table('POST', '/sync_entities?on_conflict=user_id,semester_id,feature,entity_id&select=entity_id,sequence', session.access_token, rows);
  const insert = Date.now() - start;
  start = Date.now();
  const [{ max_sequence: max }] = await table('GET', `/user_sync_watermark?select=max_sequence&user_id=eq.${userId}`, session.access_token);
  let cursor = 0;
  let read = 0;
  while (cursor < max) {
    const page = await table(
      'GET',
      `/sync_entities?select=*&user_id=eq.${userId}&sequence=gt.${cursor}&order=sequence.asc&limit=${PAGE}`,
      session.access_token,
    );
    if (page.length === 0) break;
    read += page.length;
    cursor = Math.max(...page.map((row) => Number(row.sequence)));
  }
  if (read !== rows.length) throw new Error(`the paged read gave ${read} rows of ${rows.length}`);
  return { insert, read: Date.now() - start };
}

// The dashboard's to-do count, "done/total", or null while it shows none.
const todoBadge = (app) =>
  app.driver.executeScript(`const card = [...document.querySelectorAll('section.widget')]
    .find((widget) => widget.querySelector('h2')?.textContent.trim() === 'Pendientes');
    return card?.querySelector('.widget-badge')?.textContent.trim() ?? null`);

// When the page took the callback over (ms since the epoch): its first "sign-in-callback" mark.
const callbackTaken = (app) =>
  app.driver.executeScript(
    "const [mark] = performance.getEntriesByName('sign-in-callback'); return mark ? performance.timeOrigin + mark.startTime : null",
  );

// The page's store commands so far, as the program counts them under automation.
const storeCalls = (app) =>
  app.driver.executeScript(`return Object.entries(window.__ZELBORA_CALLS__())
    .filter(([cmd]) => cmd.startsWith('plugin:store|')).reduce((sum, [, n]) => sum + n, 0)`);

/** The records the store itself holds (not its file, written 100 ms later), read past the page's counts. */
const heldRecords = (app) =>
  app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const bridge = window.__ZELBORA__;
     bridge.invoke('plugin:store|get_store', { path: 'zelbora.json' })
       .then((rid) => Promise.all(arguments[0].map((key) => bridge.invoke('plugin:store|get', { rid, key }))))
       .then((values) => done(values.reduce((sum, [list]) => sum + (Array.isArray(list) ? list.length : 0), 0)), () => done(-1));`,
    Object.keys(FEATURES),
  );

/** The page's sign-in and sync marks as "name +ms" from `since` (ms since the epoch), repeats joined. */
async function marksSince(app, since) {
  const marks = await app.driver.executeScript(
    "return performance.getEntriesByType('mark').map((mark) => [mark.name, performance.timeOrigin + mark.startTime])",
  );
  const byName = new Map();
  for (const [name, at] of marks) {
    if (!name.startsWith('sign-in') && !name.startsWith('sync-')) continue;
    byName.set(name, [...(byName.get(name) ?? []), Math.round(at - since)]);
  }
  return [...byName].map(([name, times]) => `${name} ${times.map((t) => (t < 0 ? t : `+${t}`)).join(' ')}`).join(', ');
}

async function device(opener, user, storeFile) {
  const app = await launch({ program: testModeProgramPath });
  if (storeFile) await app.restart({ storeFile });
  const page = pageOf(app);
  await page.frameReady();
  if ((await page.path()) !== '/') await page.openSection('zelbora');
  const callsBefore = await storeCalls(app);
  const { exitCode, calledBackAt } = await signInApp(app, opener, user);
  if (exitCode !== 0) throw new Error(`the sign-in's hand-over exited with ${exitCode}`);
  return { app, calledBackAt, callsBefore };
}

const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
const against = (ms, floor) => {
  const ratio = ms / floor;
  return `${ratio.toFixed(1)}x its floor, target ${TARGET}x: ${ratio <= TARGET ? 'met' : 'MISSED'}`;
};

async function run(opener, records, rowCap) {
  await backendTest('PUT', '/settings', { rowCap });
  const seeded = seededStore(records);
  const total = recordCount(seeded);
  const todos = seeded.s1_TOD.length;
  const floor = await floors(seeded);
  await backendTest('DELETE', '/requests');
  const user = { email: `bench.${Date.now()}@uni.cl`, name: 'Banco de Pruebas' };
  let a;
  let b;
  try {
    a = await device(opener, user, seeded);
    // "Sincronizado" comes only once the upload has run.
    await cardShows(a.app, 'Sincronizado', DEADLINE);
    const uploaded = Date.now();
    const callsA = (await storeCalls(a.app)) - a.callsBefore;
    const takenA = await callbackTaken(a.app);
    const timelineA = await marksSince(a.app, takenA);

    b = await device(opener, user);
    // A short step: the download takes a few tenths of a second, the usual 100 ms would be a good part of it.
    await waitUntil(
      async () => (await todoBadge(b.app)) === `0/${todos}` && (await heldRecords(b.app)) === total,
      `B to hold all ${total} records and show its ${todos} to-dos`,
      DEADLINE,
      5,
    );
    const downloaded = Date.now();
    const callsB = (await storeCalls(b.app)) - b.callsBefore;
    // The file on disk, read past the page (whose thread may still be drawing what arrived).
    await waitForStore(b.app, (c) => recordCount(c) === total, `B's store file to hold all ${total} records`, DEADLINE);
    const takenB = await callbackTaken(b.app);
    const written = Date.now() - takenB;
    const timelineB = await marksSince(b.app, takenB);
    const upload = uploaded - takenA;
    const download = downloaded - takenB;

    const counts = await backendTest('GET', '/requests');
    // Read whole: the next run sets its own cap. The semester's row besides the records.
    await backendTest('PUT', '/settings', { rowCap: null });
    const onServer = (await serverRows(a.app, { feature: 'semesters' })).length + total;
    const rows = (await serverRows(a.app)).length;
    if (rows !== onServer) throw new Error(`A showed "Sincronizado" with ${rows} of ${onServer} rows on the server`);
    console.log(`\n${rowCap === null ? 'client page size (no row cap)' : `row cap ${rowCap}`}: ${total} records`);
    console.log(`  floor: one bulk insert                   ${seconds(floor.insert)}`);
    console.log(`  floor: one paged read                    ${seconds(floor.read)}`);
    console.log(`  A: upload, callback to "Sincronizado"     ${seconds(upload)}  (${against(upload, floor.insert)})`);
    console.log(`  B: download, callback to stored and shown ${seconds(download)}  (${against(download, floor.read)})`);
    console.log(`     (its store file, written 100 ms after the last change, held them all after ${seconds(written)})`);
    console.log(`  the callback's hand-over to the running program, before that: A ${seconds(takenA - a.calledBackAt)}, B ${seconds(takenB - b.calledBackAt)}`);
    console.log(`  A's timeline from its callback (ms): ${timelineA}`);
    console.log(`  B's timeline from its callback (ms): ${timelineB}`);
    console.log(`  store round trips per record: A ${(callsA / total).toFixed(3)} (${callsA}), B ${(callsB / total).toFixed(3)} (${callsB})`);
    console.log('  requests by route:');
    for (const [route, count] of Object.entries(counts).sort(([x], [y]) => x.localeCompare(y))) {
      console.log(`    ${String(count).padStart(6)}  ${route}`);
    }
  } finally {
    await a?.app.quit();
    await b?.app.quit();
  }
}

const opener = await installStandInOpener();
try {
  await backendTest('GET', '/settings').catch(() => {
    throw new Error('the local backend does not answer: run scripts/backend.sh start first');
  });
  console.log(`load average: ${loadavg().map((load) => load.toFixed(2)).join(' ')}`);
  for (const records of COUNTS) for (const rowCap of [null, 100]) await run(opener, records, rowCap);
  console.log(`\nload average: ${loadavg().map((load) => load.toFixed(2)).join(' ')}`);
} finally {
  await backendTest('PUT', '/settings', { rowCap: null }).catch(() => {});
  await opener.remove();
}
