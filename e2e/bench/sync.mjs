// Sync benchmark, run by hand after a build and `scripts/backend.sh start`
// (npm run bench:sync, or npm run bench:sync -- 5000 for another record count):
// device A holds 1,000 records that were never synced (a quarter each of courses,
// timetable entries, scenarios and to-dos in one semester) and signs in, which
// uploads them; then device B signs in to the same account. Printed for the
// client's own page size and again under a backend row cap of 100:
//   the floors: one bulk insert of the same rows straight to the backend, and one
//     paged read of them (the watermark, then pages as the client asks for them);
//   A's upload, from the end of its sign-in (the callback's hand-over exited) until
//     "Sincronizado" with every row on the server; B's download, from the end of its
//     sign-in until its store holds them all (read through the store's own commands;
//     the file, written 100 ms after the last change, is printed beside it); each
//     against its floor;
//   B's timeline: the page's sign-in and sync marks (callback, session, first poll,
//     each page fetched and applied), in ms from the end of its sign-in;
//   the store commands each page called over the bridge, per record;
//   the backend's request counts by route over the two devices' part.
import { signIn as signInUser } from '../../backend/tests/helpers.mjs';
import { launch, testModeProgramPath } from '../lib/app.mjs';
import { pageOf } from '../lib/page.mjs';
import { backendKey, backendTest, backendUrl, signInApp } from '../lib/sign-in.mjs';
import { installStandInOpener } from '../lib/stand-in-opener.mjs';
import { cardShows, waitForStore, waitUntil } from '../lib/sync.mjs';

const RECORDS = Number(process.argv[2] ?? 1000);
const PER_FEATURE = Math.ceil(RECORDS / 4);
const PAGE = 1000; // the client's page size
const DEADLINE = 600000;

function seededStore() {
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
  const { exitCode } = await signInApp(app, opener, user);
  if (exitCode !== 0) throw new Error(`the sign-in's hand-over exited with ${exitCode}`);
  return { app, signedIn: Date.now(), callsBefore: await storeCalls(app) };
}

const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

async function run(opener, rowCap) {
  await backendTest('PUT', '/settings', { rowCap });
  const seeded = seededStore();
  const total = recordCount(seeded);
  const floor = await floors(seeded);
  await backendTest('DELETE', '/requests');
  const user = { email: `bench.${Date.now()}@uni.cl`, name: 'Banco de Pruebas' };
  let a;
  let b;
  try {
    a = await device(opener, user, seeded);
    // "Sincronizado" comes only once the upload has run.
    await cardShows(a.app, 'Sincronizado', DEADLINE);
    const upload = Date.now() - a.signedIn;
    const callsA = (await storeCalls(a.app)) - a.callsBefore;

    b = await device(opener, user);
    // A short step: the download takes a few tenths of a second, the usual 100 ms would be a good part of it.
    await waitUntil(async () => (await heldRecords(b.app)) === total, `B to hold all ${total} records`, DEADLINE, 5);
    const download = Date.now() - b.signedIn;
    const callsB = (await storeCalls(b.app)) - b.callsBefore;
    // The file on disk, read past the page (whose thread may still be drawing what arrived).
    await waitForStore(b.app, (c) => recordCount(c) === total, `B's store file to hold all ${total} records`, DEADLINE);
    const written = Date.now() - b.signedIn;
    const timeline = await marksSince(b.app, b.signedIn);

    const counts = await backendTest('GET', '/requests');
    console.log(`\n${rowCap === null ? 'client page size (no row cap)' : `row cap ${rowCap}`}: ${total} records`);
    console.log(`  floor: one bulk insert                   ${seconds(floor.insert)}`);
    console.log(`  floor: one paged read                    ${seconds(floor.read)}`);
    console.log(`  A: upload, sign-in done to "Sincronizado" ${seconds(upload)}  (${(upload / floor.insert).toFixed(1)}x its floor)`);
    console.log(`  B: download, sign-in done to all stored   ${seconds(download)}  (${(download / floor.read).toFixed(1)}x its floor)`);
    console.log(`     (its store file, written 100 ms after the last change, held them all after ${seconds(written)})`);
    console.log(`  B's timeline from sign-in done (ms): ${timeline}`);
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
  for (const rowCap of [null, 100]) await run(opener, rowCap);
} finally {
  await backendTest('PUT', '/settings', { rowCap: null }).catch(() => {});
  await opener.remove();
}
