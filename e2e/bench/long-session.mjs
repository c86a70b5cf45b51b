// Long-session memory benchmark, run by hand: the program on a filled store (8 courses, 60 weekly
// entries, 80 events, 100 to-dos, 8 scenarios) moves from section to section without pause, as
// fast as each section draws, and the sum of its processes' proportional set sizes (PSS) is
// printed every minute. The first minute warms up (first visits, compiled code) and is not
// counted.
//
// The page's collector lets memory rise and fall by a hundred MiB between collections, so one
// reading a minute says more about when the last collection ran than about what stays. PSS is
// read every few seconds; each minute prints its lowest and highest reading. What a visit leaves
// alive raises the lowest. A full collection does not come every minute (at the pace of visits
// here, several minutes can pass without one), so growth is the lowest reading of the last WINDOW
// minutes against the lowest of the first WINDOW.
//
// Beside it, what the session adds to the program as it starts: PSS once the start page has
// settled (drawn, its entrance ended), before the first visit, against the last minute's lowest
// and highest readings.
//
// WebKit refuses a page's 101st history entry within 10 s (a SecurityError from pushState), so a
// click that came sooner would not navigate: no person clicks that fast, and the session keeps
// its clicks at least HISTORY_SPACING_MS apart.
//
//   MINUTES   measured minutes after the warm-up (default 20)
//
// Targets: growth at most 10 %; the last minute's lowest reading at most 1.15 times the one after start.
import { loadavg } from 'node:os';
import { readFile } from 'node:fs/promises';

import { pssKiB, sleep } from '../lib/app.mjs';
import { launchOnFilledStore, SECTIONS } from '../lib/sections.mjs';

const minutes = Number(process.env.MINUTES ?? 20);
const WARM_UP_MS = 60_000;
const SAMPLE_MS = 5_000;
const TARGET = 0.1;
const START_TARGET = 1.15;
const WINDOW = 4;
// 100 history entries per 10 s is the page's allowance; this spacing stays below it.
const HISTORY_SPACING_MS = 105;

const mib = (kib) => (kib / 1024).toFixed(1);
const command = (pid) => readFile(`/proc/${pid}/comm`, 'utf8').then((text) => text.trim(), () => '');

async function memory(app) {
  const pids = await app.processes();
  const page = [];
  for (const pid of pids) if ((await command(pid)).startsWith('WebKitWebProces')) page.push(pid);
  return { total: await pssKiB(pids), page: await pssKiB(page) };
}

// The start page has settled: its content drawn and its entrance animations ended (endless ones,
// such as a pulse, do not count).
const SETTLED = `
  return performance.getEntriesByName('content-drawn').length > 0 &&
    document.getAnimations().every((a) => a.playState === 'finished' || a.effect?.getComputedTiming().endTime === Infinity);`;

const { app, page, timer } = await launchOnFilledStore();
try {
  await page.waitFor(() => app.driver.executeScript(SETTLED), 'the start page did not settle');
  const start = await memory(app);
  console.log(
    `after start   PSS ${mib(start.total).padStart(6)} MiB (page process ${mib(start.page).padStart(6)})  load ${loadavg()[0].toFixed(1)}`,
  );

  let visits = 0;
  let next = 0;
  // A click that does not navigate is reported, not fatal: the session goes on from where it is.
  let lost = 0;
  let lastClick = 0;
  const visit = async () => {
    const section = SECTIONS[next++ % SECTIONS.length];
    const from = await page.path();
    if (from === section.path) return;
    const wait = lastClick + HISTORY_SPACING_MS - Date.now();
    if (wait > 0) await sleep(wait);
    lastClick = Date.now();
    try {
      await timer.openSection(section.id);
      visits++;
    } catch (error) {
      if (error.name !== 'TimeoutError') throw error;
      lost++;
      console.log(`a click on "${section.id}" did not navigate from ${from} (now at ${await page.path()}); ${lost} so far`);
    }
  };
  // Visits for `ms`, reading memory every SAMPLE_MS; the lowest and highest readings.
  const runFor = async (ms) => {
    const end = Date.now() + ms;
    let low = null;
    let high = null;
    let sampleAt = 0;
    while (Date.now() < end) {
      if (Date.now() >= sampleAt) {
        const reading = await memory(app);
        if (!low || reading.total < low.total) low = reading;
        if (!high || reading.total > high.total) high = reading;
        sampleAt = Date.now() + SAMPLE_MS;
      }
      await visit();
    }
    return { low, high };
  };
  const line = (label, { low, high }) =>
    console.log(
      `${label.padEnd(13)} PSS lowest ${mib(low.total).padStart(6)} MiB (page process ${mib(low.page).padStart(6)})` +
        `  highest ${mib(high.total).padStart(6)} MiB  visits ${String(visits).padStart(5)}  load ${loadavg()[0].toFixed(1)}`,
    );

  line('warm-up', await runFor(WARM_UP_MS));
  const lows = [];
  let lastMinute = null;
  for (let minute = 1; minute <= minutes; minute++) {
    lastMinute = await runFor(60_000);
    lows.push(lastMinute.low.total);
    line(`minute ${minute}`, lastMinute);
  }
  const window = Math.min(WINDOW, Math.floor(minutes / 2)) || 1;
  const first = Math.min(...lows.slice(0, window));
  const last = Math.min(...lows.slice(-window));
  const growth = last / first - 1;
  console.log(
    `\nlowest of the first ${window} min ${mib(first)} MiB, of the last ${window} min ${mib(last)} MiB` +
      `\ngrowth of the lowest reading over ${minutes} min: ${(growth * 100).toFixed(1)} %` +
      ` (${mib(last - first)} MiB, ${visits} visits, ${lost} lost clicks); target at most ${TARGET * 100} %` +
      `${growth > TARGET ? '  above target' : ''}`,
  );
  const afterStart = lastMinute.low.total / start.total;
  console.log(
    `last minute beside after start: lowest ${afterStart.toFixed(2)} (${mib(lastMinute.low.total)} MiB against ${mib(start.total)} MiB),` +
      ` highest ${(lastMinute.high.total / start.total).toFixed(2)}; target for the lowest at most ${START_TARGET}` +
      `${afterStart > START_TARGET ? '  above target' : ''}`,
  );
} finally {
  await app.quit();
}
