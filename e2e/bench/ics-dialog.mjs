// The calendar import dialog on the real program, run by `npm --prefix frontend run -s bench:ics`,
// which generates the files and prints the targets. For each file, several times:
//   shown    a drop of the file on the drop zone until the heading and the first entries are
//            laid out in the page, and until the frame after that one (drawn on screen)
//   toggle   a click on one entry until the page has laid out its new state (runs of 20 clicks)
//   change drawn  a click on one entry until the frame after the one that draws it: the floor
//            of "shown drawn", what one frame of this dialog costs on this machine
//   stored   a click on "Importar …" until the store file holds the imported list
//   gaps     the longest time between two frames of the page while a file is read and listed
//            (drop to drawn) and while it is imported (click until the store file holds the list
//            and the dialog is gone)
//   floor    the same list handed to the store in one bridge call, until the store file holds it
// Times of the page are read in the page; "stored" and "floor" from here, watching the file.
//
//   ICS_FILES  JSON object: event count to the path of a calendar file with that many events
//   RUNS       repetitions per file (default 5; 3 for files of 10,000 events or more)
//   ICS_PAIRED when set, after each run prints "paired <count>" and waits for a line on stdin,
//              so the caller can time its own side between the runs, under the same load
import { readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { launch, sleep } from '../lib/app.mjs';
import { byText, pageOf } from '../lib/page.mjs';

const files = JSON.parse(process.env.ICS_FILES ?? '{}');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const plural = (n) => (n === 1 ? '' : 's');

const app = await launch();
const page = pageOf(app);
const storePath = join(app.dataDir, 'zelbora.json');

async function mtime() {
  try {
    return (await stat(storePath, { bigint: true })).mtimeNs;
  } catch {
    return 0n;
  }
}

/** Waits until the store file, written after `since`, satisfies `check`; answers the time it was seen. */
async function fileHolds(since, check) {
  const deadline = performance.now() + 120000;
  let seen = since;
  for (;;) {
    const now = await mtime();
    if (now !== seen) {
      seen = now;
      try {
        const contents = JSON.parse(await readFile(storePath, 'utf8'));
        if (check(contents)) return performance.now();
      } catch {
        // caught between writes
      }
    }
    if (performance.now() > deadline) throw new Error('the store file never held the list');
    await sleep(1);
  }
}

// Counts the longest time between two animation frames from its start until it is read; a gap
// still open when it is read counts up to that moment, so a page that is blocked then is seen.
const WATCH_FRAMES = `
  const watch = { longest: 0, last: performance.now(), on: true };
  const tick = () => {
    const now = performance.now();
    watch.longest = Math.max(watch.longest, now - watch.last);
    watch.last = now;
    if (watch.on) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  window.__frameWatch = watch;`;
const READ_FRAME_WATCH = `
  const watch = window.__frameWatch;
  watch.on = false;
  delete window.__frameWatch;
  return Math.max(watch.longest, performance.now() - watch.last);`;

async function openImport() {
  await page.dialogsGone();
  await page.openImportDialog();
  await page.transitionsDone();
}

/** Drop to entries laid out in the page, and drop to the frame that draws them. */
function showFile(text, name, count) {
  return app.driver.executeAsyncScript(
    `const [text, name, heading, done] = arguments;
     const file = new File([text], name, { type: 'text/calendar' });
     const zone = [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Arrastra un archivo .ics'));
     const data = new DataTransfer();
     data.items.add(file);
     const listed = () =>
       [...document.querySelectorAll('h3')].some((h) => h.textContent.trim() === heading) &&
       document.querySelector('[data-testid="ics-entries"] li button') !== null;
     let start;
     const readGaps = () => {${READ_FRAME_WATCH}};
     const watcher = new MutationObserver(() => {
       if (!listed()) return;
       watcher.disconnect();
       // The body's own size does not depend on the dialog, so reading it lays nothing out here.
       void document.querySelector('[data-testid="ics-entries"] li button').getBoundingClientRect();
       const laidOut = performance.now() - start;
       requestAnimationFrame(() => requestAnimationFrame(() => done({ laidOut, drawn: performance.now() - start, longestGap: readGaps() })));
     });
     watcher.observe(document.body, { childList: true, subtree: true, characterData: true });
     ${WATCH_FRAMES}
     start = performance.now();
     zone.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));`,
    text,
    name,
    `${count} evento${plural(count)} encontrado${plural(count)}`,
  );
}

/** Per toggle, in runs of 20 clicks on one entry, each until the page has laid out its new state. */
function toggleTimes(runs) {
  return app.driver.executeAsyncScript(
    `const [runs, done] = arguments;
     const entry = document.querySelector('[data-testid="ics-entries"] li button');
     const CLICKS = 20;
     const measured = [];
     (async () => {
       for (let run = 0; run < runs; run++) {
         const start = performance.now();
         for (let i = 0; i < CLICKS; i++) {
           const before = entry.getAttribute('aria-pressed');
           entry.click();
           await Promise.resolve();
           void entry.getBoundingClientRect();
           if (entry.getAttribute('aria-pressed') === before) throw new Error('the entry did not change');
         }
         measured.push((performance.now() - start) / CLICKS);
         await new Promise((next) => requestAnimationFrame(() => setTimeout(next, 0)));
       }
       done(measured);
     })().catch((error) => done(String(error)));`,
    runs,
  );
}

/**
 * A click on one entry until the frame after the one that draws its new state: the floor of any
 * "drawn" figure in this dialog, since every frame here composites the blurred backdrop too.
 */
function changeDrawnTimes(runs) {
  return app.driver.executeAsyncScript(
    `const [runs, done] = arguments;
     const entry = document.querySelector('[data-testid="ics-entries"] li button');
     const frame = () => new Promise((next) => requestAnimationFrame(next));
     const measured = [];
     (async () => {
       for (let run = 0; run < runs; run++) {
         await frame();
         const start = performance.now();
         entry.click();
         await frame();
         await frame();
         measured.push(performance.now() - start);
       }
       done(measured);
     })().catch((error) => done(String(error)));`,
    runs,
  );
}

/** The page's frame interval at rest, for reading the "drawn" figures under this machine's load. */
function idleFrameMs() {
  return app.driver.executeAsyncScript(
    `const done = arguments[0];
     const gaps = [];
     let last = performance.now();
     const frame = () => {
       const now = performance.now();
       gaps.push(now - last);
       last = now;
       if (gaps.length < 30) requestAnimationFrame(frame);
       else done(gaps.slice(1).sort((a, b) => a - b)[14]);
     };
     requestAnimationFrame(frame);`,
  );
}

const scheduleOf = (contents) => contents[`${contents.ACT}_SCH`] ?? [];

const turns = process.env.ICS_PAIRED ? createInterface({ input: process.stdin }) : null;
const answers = turns?.[Symbol.asyncIterator]();

/** Lets the caller time its side of this run before the next one starts. */
async function pairedTurn(count) {
  if (!answers) return;
  process.stdout.write(`paired ${count}\n`);
  await answers.next();
}

async function importAll(count) {
  const since = await mtime();
  const button = await app.driver.findElement(byText(`Importar ${count} evento${plural(count)}`));
  const start = performance.now();
  await app.driver.executeScript(`${WATCH_FRAMES}\narguments[0].click()`, button);
  const end = await fileHolds(since, (contents) => scheduleOf(contents).length === count);
  await page.dialogsGone();
  const longestGap = await app.driver.executeScript(READ_FRAME_WATCH);
  return { storedMs: end - start, longestGap };
}

/** One bridge call handing the store the list just imported, until the file holds it; then removed. */
async function floor(count) {
  const contents = JSON.parse(await readFile(storePath, 'utf8'));
  await app.driver.executeAsyncScript(
    `const [list, done] = arguments;
     window.__benchList = list;
     window.__ZELBORA__.invoke('plugin:store|load', { path: 'zelbora.json', options: { autoSave: 100 } }).then((rid) => done(window.__benchRid = rid));`,
    scheduleOf(contents),
  );
  const since = await mtime();
  const start = performance.now();
  await app.driver.executeScript(
    "window.__ZELBORA__.invoke('plugin:store|set', { rid: window.__benchRid, key: 'BENCH_FLOOR', value: window.__benchList })",
  );
  const end = await fileHolds(since, (c) => Array.isArray(c.BENCH_FLOOR) && c.BENCH_FLOOR.length === count);
  const removed = await mtime();
  await app.driver.executeScript(
    "window.__ZELBORA__.invoke('plugin:store|delete', { rid: window.__benchRid, key: 'BENCH_FLOOR' }); delete window.__benchList;",
  );
  await fileHolds(removed, (c) => !('BENCH_FLOOR' in c));
  return end - start;
}

// The program's clock stands at a Wednesday 10:35, when the generated weekly classes of 10:30 are
// under way: the dashboard under the dialog is then the same at whatever hour the benchmark runs.
const CLASS_UNDER_WAY = '2026-12-16T10:35:00';

const results = {};
try {
  await page.frameReady();
  await app.setClock(CLASS_UNDER_WAY);
  for (const [countText, path] of Object.entries(files).sort(([a], [b]) => Number(a) - Number(b))) {
    const count = Number(countText);
    const text = await readFile(path, 'utf8');
    const runs = Number(process.env.RUNS ?? (count >= 10000 ? 3 : 5));
    const laidOut = [];
    const drawn = [];
    const frames = [];
    const toggles = [];
    const changeFrames = [];
    const stored = [];
    const floors = [];
    const shownGaps = [];
    const importGaps = [];
    for (let run = 0; run < runs; run++) {
      await openImport();
      const shown = await showFile(text, `calendario-${count}.ics`, count);
      laidOut.push(shown.laidOut);
      drawn.push(shown.drawn);
      shownGaps.push(shown.longestGap);
      frames.push(await idleFrameMs());
      const times = await toggleTimes(4);
      if (typeof times === 'string') throw new Error(times);
      toggles.push(...times);
      // An even count, so every entry is selected again for the import.
      const changes = await changeDrawnTimes(4);
      if (typeof changes === 'string') throw new Error(changes);
      changeFrames.push(...changes);
      const imported = await importAll(count);
      stored.push(imported.storedMs);
      importGaps.push(imported.longestGap);
      floors.push(await floor(count));
      await pairedTurn(count);
      process.stderr.write(`${count} events, run ${run + 1}/${runs} done\n`);
    }
    results[count] = {
      laidOutMs: median(laidOut),
      drawnMs: median(drawn),
      idleFrameMs: median(frames),
      toggleMs: median(toggles),
      changeDrawnMs: median(changeFrames),
      storedMs: median(stored),
      floorMs: median(floors),
      // The worst run: one long gap is what a user sees.
      shownGapMs: Math.max(...shownGaps),
      importGapMs: Math.max(...importGaps),
    };
  }
} finally {
  await app.quit();
  // The caller's end of stdin stays open; without this the process would wait on it.
  turns?.close();
  process.stdin.destroy();
}
console.log(JSON.stringify(results));
