// Section benchmark, run by hand: on each of the generated stores (lib/filled-store.mjs: the
// realistic one, ten times it, and the realistic one with a 2,000-event imported calendar), the
// time from a click on a section's entry until its content has stopped changing and is drawn
// (lib/sections.mjs), for the first visit after start and for later visits, each as a ratio to the
// floor of the same program run: a click on a bench-only button that changes one text. Each run
// starts the program afresh on the store as generated; the first visits go round the sections from a different one each run,
// since a first visit also loads code that later first visits share. The dashboard is the start
// page, so its "first" visit is its first return to it. Beside the ratios, the longest frame gap
// once the section's first element was drawn (for Notas: while it solves its scenarios).
//
//   STORES  comma-separated names (default realistic,tenfold,calendar)
//   RUNS    program starts per store (default 3); LATER  rounds of later visits a run (default 3)
//
// Targets: later visits at most 5x the floor, first visits at most 15x, no frame gap over 100 ms
// while Notas solves.
import { loadavg } from 'node:os';

import { STORES } from '../lib/filled-store.mjs';
import { launchOnFilledStore, SECTIONS } from '../lib/sections.mjs';
import { median } from '../lib/stats.mjs';

const storeNames = (process.env.STORES ?? 'realistic,tenfold,calendar').split(',');
const runs = Number(process.env.RUNS ?? 3);
const laterRounds = Number(process.env.LATER ?? 3);
const TARGETS = { first: 15, later: 5, gapMs: 100 };
const spread = (values) => `${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}`;
const load = () => loadavg().map((n) => n.toFixed(1)).join(' ');

for (const name of storeNames) {
  if (!STORES[name]) throw new Error(`no store "${name}"; known: ${Object.keys(STORES).join(', ')}`);
}
console.log(`load average ${load()} at the start`);

const above = [];
for (const name of storeNames) {
  // Per section: each visit's ratio to its run's floor, its time, and its longest gap after shown.
  const visits = () => new Map(SECTIONS.map((s) => [s.id, { ratio: [], ms: [], gap: [] }]));
  const first = visits();
  const later = visits();
  const floors = [];
  const store = STORES[name]();
  const { app, page, timer } = await launchOnFilledStore(store);
  try {
    const others = SECTIONS.filter((s) => s.path !== '/');
    for (let run = 0; run < runs; run++) {
      // Seeded again, not only restarted: the first visit to Notas solves what a run before stored.
      if (run > 0) await page.seedStore(store);
      const order = [...others.slice(run % others.length), ...others.slice(0, run % others.length)];
      const runFirst = [];
      const runLater = [];
      const runFloor = [];
      for (const section of [...order, SECTIONS[0]]) {
        runFirst.push([section.id, await timer.openSection(section.id)]);
        runFloor.push((await timer.floor()).ms);
      }
      for (let round = 0; round < laterRounds; round++) {
        for (const section of [...order, SECTIONS[0]]) {
          runLater.push([section.id, await timer.openSection(section.id)]);
          runFloor.push((await timer.floor()).ms);
        }
      }
      const floorMs = median(runFloor);
      floors.push(floorMs);
      for (const [into, measured] of [[first, runFirst], [later, runLater]]) {
        for (const [id, visit] of measured) {
          const figures = into.get(id);
          figures.ratio.push(visit.ms / floorMs);
          figures.ms.push(visit.ms);
          figures.gap.push(visit.gapAfterShownMs);
        }
      }
      console.log(`${name}: run ${run + 1} of ${runs} done, floor ${floorMs.toFixed(1)} ms, load average ${load()}`);
    }
  } finally {
    await app.quit();
  }

  console.log(`\n${name} store: floor (one text changed) per run ${floors.map((f) => f.toFixed(1)).join(', ')} ms`);
  console.log(
    `${'section'.padEnd(11)} ${'first ms'.padStart(9)} ${'x floor'.padStart(8)} ${'gap ms'.padStart(7)}   ` +
      `${'later ms'.padStart(9)} ${'x floor'.padStart(8)} ${'gap ms'.padStart(7)}   x floor spread first | later`,
  );
  for (const { id } of SECTIONS) {
    const f = first.get(id);
    const l = later.get(id);
    const [fr, lr] = [median(f.ratio), median(l.ratio)];
    const [fg, lg] = [Math.max(...f.gap), Math.max(...l.gap)];
    if (fr > TARGETS.first) above.push(`${name} ${id} first`);
    if (lr > TARGETS.later) above.push(`${name} ${id} later`);
    if (id === 'notas' && Math.max(fg, lg) > TARGETS.gapMs) above.push(`${name} notas frame gap`);
    console.log(
      `${id.padEnd(11)} ${median(f.ms).toFixed(0).padStart(9)} ${fr.toFixed(1).padStart(8)} ${fg.toFixed(0).padStart(7)}   ` +
        `${median(l.ms).toFixed(0).padStart(9)} ${lr.toFixed(1).padStart(8)} ${lg.toFixed(0).padStart(7)}` +
        `   ${spread(f.ratio)} | ${spread(l.ratio)}`,
    );
  }
  console.log(`(gap ms: the longest frame gap after the section's first element was drawn, over all visits)\n`);
}
console.log(
  `targets: first visits at most ${TARGETS.first}x, later visits at most ${TARGETS.later}x the floor, ` +
    `no frame gap over ${TARGETS.gapMs} ms while Notas solves; ${above.length ? `above: ${above.join(', ')}` : 'all met'}; ` +
    `load average ${load()}`,
);
