// Sync benchmark, run by hand after a build and `scripts/backend.sh start`
// (npm run bench:sync): device A holds 1,000 records that were never synced
// (250 each of courses, timetable entries, scenarios and to-dos in one semester)
// and signs in, which uploads them; then device B signs in to the same account.
// Printed for the client's own page size and again under a backend row cap of 100:
// the time A takes to upload, the time from B's sign-in until B's store file
// holds all 1,000, and the backend's request counts by route over the whole run.
import { installStandInOpener } from '../lib/stand-in-opener.mjs';
import { backendTest } from '../lib/sign-in.mjs';
import { signedInDevice, signIn, waitForStore } from '../lib/sync.mjs';
import { launch, testModeProgramPath } from '../lib/app.mjs';
import { pageOf } from '../lib/page.mjs';

const PER_FEATURE = 250;
const DEADLINE = 300000;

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

const FEATURE_KEYS = ['s1_RMS', 's1_SCH', 's1_ESC', 's1_TOD'];
const recordCount = (contents) => FEATURE_KEYS.reduce((sum, key) => sum + (contents[key]?.length ?? 0), 0);

async function run(opener, rowCap) {
  await backendTest('PUT', '/settings', { rowCap });
  await backendTest('DELETE', '/requests');
  const user = { email: `bench.${Date.now()}@uni.cl`, name: 'Banco de Pruebas' };
  const seeded = seededStore();
  const total = recordCount(seeded);
  let a;
  let b;
  try {
    const uploadStart = Date.now();
    a = await signedInDevice(opener, user, { storeFile: seeded, timeout: DEADLINE });
    const upload = Date.now() - uploadStart;

    b = await launch({ program: testModeProgramPath });
    await pageOf(b).frameReady();
    const downloadStart = Date.now();
    await signIn(b, opener, user, { timeout: DEADLINE });
    await waitForStore(b, (c) => recordCount(c) === total, `B to hold all ${total} records`, DEADLINE);
    const download = Date.now() - downloadStart;

    const counts = await backendTest('GET', '/requests');
    console.log(`\n${rowCap === null ? 'client page size (no row cap)' : `row cap ${rowCap}`}: ${total} records`);
    console.log(`  A: sign-in until "Sincronizado" (upload)   ${(upload / 1000).toFixed(2)} s`);
    console.log(`  B: sign-in until its store holds them all  ${(download / 1000).toFixed(2)} s`);
    console.log('  requests by route:');
    for (const [route, count] of Object.entries(counts).sort(([x], [y]) => x.localeCompare(y))) {
      console.log(`    ${String(count).padStart(6)}  ${route}`);
    }
  } finally {
    await a?.quit();
    await b?.quit();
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
