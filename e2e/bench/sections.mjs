// Section benchmark, run by hand: on a filled store (8 courses, 60 weekly entries, 80 events,
// 100 to-dos, 8 scenarios), the time from a click on a section's entry until its content is
// drawn, for the first visit after start and for later visits, beside the floor: a click on a
// bench-only button that changes one text. Each run starts the program afresh; the first visits
// go round the sections from a different one each run, since a first visit also loads code that
// later first visits share. The dashboard is the start page, so its "first" visit is its first
// return to it.
//
//   RUNS   program starts (default 3); LATER  rounds of later visits a run (default 3)
//
// Targets: later visits at most 5x the floor, first visits at most 15x.
import { loadavg } from 'node:os';

import { launchOnFilledStore, SECTIONS } from '../lib/sections.mjs';
import { median, spread } from '../lib/stats.mjs';

const runs = Number(process.env.RUNS ?? 3);
const laterRounds = Number(process.env.LATER ?? 3);
const TARGETS = { first: 15, later: 5 };


const first = new Map(SECTIONS.map((s) => [s.id, []]));
const later = new Map(SECTIONS.map((s) => [s.id, []]));
const floor = [];
// Where later visits' time goes, per section and for the floor: the timer's steps.
const laterSteps = new Map([...SECTIONS.map((s) => [s.id, []]), ['floor', []]]);

// Every run below starts the program afresh on the filled store.
const { app, page, timer } = await launchOnFilledStore();
try {
  // The start page is the dashboard; the order of first visits turns by one section a run.
  const others = SECTIONS.filter((s) => s.path !== '/');
  for (let run = 0; run < runs; run++) {
    if (run > 0) await page.restart();
    const order = [...others.slice(run % others.length), ...others.slice(0, run % others.length)];
    for (const section of [...order, SECTIONS[0]]) {
      first.get(section.id).push((await timer.openSection(section.id)).ms);
      floor.push((await timer.floor()).ms);
    }
    for (let round = 0; round < laterRounds; round++) {
      for (const section of [...order, SECTIONS[0]]) {
        const visit = await timer.openSection(section.id);
        later.get(section.id).push(visit.ms);
        laterSteps.get(section.id).push(visit.steps);
        const click = await timer.floor();
        floor.push(click.ms);
        laterSteps.get('floor').push(click.steps);
      }
    }
    console.log(`run ${run + 1} of ${runs} done, load average ${loadavg()[0].toFixed(1)}`);
  }
} finally {
  await app.quit();
}

const floorMs = median(floor);
console.log(`\nfloor (one text changed): median ${floorMs.toFixed(1)} ms (${spread(floor)}), ${floor.length} clicks`);
console.log(`${'section'.padEnd(11)} ${'first ms'.padStart(9)} ${'x floor'.padStart(8)}   ${'later ms'.padStart(9)} ${'x floor'.padStart(8)}   spread first | later`);
const above = [];
for (const { id } of SECTIONS) {
  const f = median(first.get(id));
  const l = median(later.get(id));
  if (f / floorMs > TARGETS.first) above.push(`${id} first`);
  if (l / floorMs > TARGETS.later) above.push(`${id} later`);
  console.log(
    `${id.padEnd(11)} ${f.toFixed(0).padStart(9)} ${(f / floorMs).toFixed(1).padStart(8)}   ${l.toFixed(0).padStart(9)} ${(l / floorMs).toFixed(1).padStart(8)}` +
      `   ${spread(first.get(id))} | ${spread(later.get(id))}`,
  );
}
console.log(
  '\nlater visits, medians in ms from the click: content in place, its rendering update started and ended, on screen;' +
    ' then the ratio to the floor when "drawn" is read at the end of that update, as an animation frame in the page sees it'
);
const updatedFloor = median(laterSteps.get('floor').map((s) => s.updated));
for (const [id, steps] of laterSteps) {
  const at = (step) => median(steps.map((s) => s[step])).toFixed(0).padStart(5);
  const onScreen = median(id === 'floor' ? floor : later.get(id)).toFixed(0).padStart(5);
  const ratio = (median(steps.map((s) => s.updated)) / updatedFloor).toFixed(1).padStart(6);
  console.log(`${id.padEnd(11)} ${at('inPlace')} ${at('update')} ${at('updated')} ${onScreen} ${ratio}x`);
}
console.log(
  `targets: first visits at most ${TARGETS.first}x, later visits at most ${TARGETS.later}x the floor;` +
    ` ${above.length ? `above: ${above.join(', ')}` : 'all met'}; load average ${loadavg()[0].toFixed(1)}`,
);
