// The sections as the benchmarks visit them, and a timer in the page for a click until what it
// changes is drawn and has stopped changing. Over a launched program (lib/app.mjs) and its page
// helpers (lib/page.mjs).
//
//   const { app, page, timer } = await launchOnFilledStore(store)  // quit() the app after
//   const timer = clickTimer(app, page);                             // over a program launched otherwise
//   await timer.openSection('notas')   // click on the entry until its content is complete and drawn
//   await timer.floor()                // click on a bench-only button changing one text
//   await timer.after('focusout', content, busy, act)   // from another event of the page
//
// Both answer { ms, shownMs, longestGapMs, gapAfterShownMs }: `ms` from the click until the frame
// after the last change of the page's content is on screen, with no change after it for a quiet
// gap (QUIET_MS and QUIET_FRAMES); `shownMs` until the section's first element was drawn;
// the longest time between two animation frames from the click to `ms`, and from `shownMs` on
// (what a user sees stall while the section fills in, such as the scenarios being solved).
//
// A change drawn in a rendering update is on screen at the frame callback of the update after it:
// the page starts no update until the compositor has finished the previous frame. Times are the
// frame callbacks' timestamps. Changes that only a running clock makes (the dashboard's time and
// countdown, each second) are not the section's content and are left out. A section counts as
// complete only once it shows nothing still in progress (its `busy` selector matches nothing).

import { launch } from './app.mjs';
import { filledStore } from './filled-store.mjs';
import { pageOf } from './page.mjs';

/**
 * Section id (the navigation's data-section), its address, an element only its content has with
 * the filled stores, and what it shows while still working.
 */
export const SECTIONS = [
  { id: 'zelbora', path: '/', content: 'main .section .time-badge' },
  { id: 'horarios', path: '/horarios/', content: 'main .section [data-block-id]' },
  { id: 'notas', path: '/notas/', content: 'main .section [data-escenario]', busy: 'main .section [data-escenario] .spin' },
  { id: 'calendario', path: '/calendario/', content: 'main .section .cells [data-date]' },
  { id: 'pendientes', path: '/pendientes/', content: 'main .section [data-todo-id]' },
  { id: 'ramos', path: '/ramos/', content: 'main .section [data-course]' },
  { id: 'config', path: '/configuracion/', content: 'main .section #apariencia' },
];

export const QUIET_MS = 300;
export const QUIET_FRAMES = 6;
// What a running clock changes every second; never a section's content.
const TICKING = '.time-badge, .remaining, .starts, .track';

// Arms a timer for the next click; its result is kept on window so that the driver can click meanwhile.
const ARM = `
  const [kind, arg, busy, quietMs, quietFrames, ticking, trigger] = arguments;
  const shownNow = kind === 'selector'
    ? () => document.querySelector(arg) !== null
    : () => document.querySelector('[data-bench-floor] span')?.textContent === arg;
  const complete = () => shownNow() && !(busy && document.querySelector(busy));
  const counts = (record) => {
    const node = record.target.nodeType === Node.ELEMENT_NODE ? record.target : record.target.parentElement;
    return !node?.closest(ticking);
  };
  window.__benchTiming = new Promise((done, fail) => {
    addEventListener(trigger, () => {
      const start = performance.now();
      let changed = true;
      let drawing = false;
      let lastDrawn = null;
      let lastChangeAt = start;
      let shownAt = null;
      let shownDrawing = false;
      let previous = null;
      let longestGap = 0;
      let gapAfterShown = 0;
      let quietFramesSeen = 0;
      const watch = new MutationObserver((records) => {
        if (!records.some(counts)) return;
        changed = true;
        lastChangeAt = performance.now();
      });
      watch.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
      const frame = (t) => {
        if (previous !== null) {
          const gap = t - previous;
          longestGap = Math.max(longestGap, gap);
          if (shownAt !== null) gapAfterShown = Math.max(gapAfterShown, gap);
        }
        previous = t;
        // The update that ran after the previous callback drew what changed before it.
        if (drawing) lastDrawn = t - start;
        if (shownDrawing) { shownAt = t - start; shownDrawing = false; }
        drawing = changed;
        changed = false;
        if (shownAt === null && drawing && shownNow()) shownDrawing = true;
        quietFramesSeen = drawing ? 0 : quietFramesSeen + 1;
        if (lastDrawn !== null && !drawing && quietFramesSeen >= quietFrames &&
            performance.now() - lastChangeAt >= quietMs && complete()) {
          watch.disconnect();
          return done({ ms: lastDrawn, shownMs: shownAt ?? lastDrawn, longestGapMs: longestGap, gapAfterShownMs: gapAfterShown });
        }
        if (performance.now() - start > 60000) {
          watch.disconnect();
          return fail(new Error('the section never became complete and still'));
        }
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    }, { capture: true, once: true });
  });`;

// Every click starts on a still section: the frame's slide-in of the previous visit has ended,
// so that neither the floor nor a visit also pays for drawing that slide's frames.
// The page notes each section whose slide-in has ended. Asking for the section's animations on
// every check instead (getAnimations()) hands the script animation objects that keep each visited
// section's whole tree alive long after it left the page: the long-session bench counted that
// as the program's memory (a third of a MiB per visit).
const WATCH_ENTRANCES = `
  if (window.__benchEntered) return;
  window.__benchEntered = new WeakSet();
  const current = document.querySelector('main .section');
  if (current && current.getAnimations().length === 0) window.__benchEntered.add(current);
  addEventListener('animationend', (event) => {
    if (event.target.matches?.('main .section')) window.__benchEntered.add(event.target);
  }, true);`;
const SETTLED = `
  const section = document.querySelector('main .section');
  return !!section && (window.__benchEntered.has(section) || getComputedStyle(section).animationName === 'none');`;

const READ = `
  const done = arguments[arguments.length - 1];
  window.__benchTiming.then(done, (error) => done({ error: error.message }));`;

// A fixed corner button whose click changes one text, drawn without the page's framework.
const FLOOR_BUTTON = `
  if (document.querySelector('[data-bench-floor]')) return;
  const button = document.createElement('button');
  button.dataset.benchFloor = '';
  button.style.cssText = 'position:fixed;right:4px;bottom:4px;z-index:99;font-size:10px';
  const text = document.createElement('span');
  text.textContent = '0';
  button.append(text);
  button.addEventListener('click', () => (text.textContent = String(Number(text.textContent) + 1)));
  document.body.append(button);`;

export function clickTimer(app, page) {
  const driver = () => app.driver;
  const timed = async (kind, arg, act, busy, trigger = 'click') => {
    await driver().executeScript(WATCH_ENTRANCES);
    await page.waitFor(() => driver().executeScript(SETTLED), 'the section kept sliding in');
    await driver().executeScript(ARM, kind, arg, busy ?? null, QUIET_MS, QUIET_FRAMES, TICKING, trigger);
    await act();
    const result = await driver().executeAsyncScript(READ);
    if (result.error) throw new Error(result.error);
    return result;
  };
  return {
    openSection(id) {
      const section = SECTIONS.find((s) => s.id === id);
      return timed('selector', section.content, () => page.openSection(id), section.busy);
    },

    /**
     * From the page's next `trigger` event (caught as it reaches the window), which `act` causes,
     * until `content` exists, `busy` matches nothing and the page has stopped changing.
     */
    after(trigger, content, busy, act) {
      return timed('selector', content, act, busy, trigger);
    },

    async floor() {
      await driver().executeScript(FLOOR_BUTTON);
      const now = await driver().executeScript('return document.querySelector("[data-bench-floor] span").textContent');
      return timed('text', String(Number(now) + 1), () => page.click(driver().findElement({ css: '[data-bench-floor]' })));
    },
  };
}

/** The program launched on a store (the filled one unless told), with its page helpers and a click timer over them. */
export async function launchOnFilledStore(store = filledStore()) {
  const app = await launch();
  const page = pageOf(app);
  try {
    await page.frameReady();
    // Seeding restarts the program, so it runs on the filled store from its start.
    await page.seedStore(store);
  } catch (error) {
    await app.quit();
    throw error;
  }
  return { app, page, timer: clickTimer(app, page) };
}
