// The sections as the benchmarks visit them, and a timer in the page for a click until what it
// changes is drawn. Over a launched program (lib/app.mjs) and its page helpers (lib/page.mjs).
//
//   const { app, page, timer } = await launchOnFilledStore()   // quit() the app after
//   const timer = clickTimer(app, page);                        // over a program launched otherwise
//   await timer.openSection('notas')        // { ms, steps }: click on the entry until its content is drawn
//   await timer.floor()                     // { ms, steps }: click on a bench-only button changing one text
//
// `steps` says where the time went, each in ms from the click: `inPlace` the content is in the
// page, `update` the rendering update that draws it starts (the script's task has ended),
// `updated` that update has ended (style, layout and the paint's recording), `ms` the frame is on
// screen (its tiles painted and composited).
//
// "Drawn" is taken once the frame that shows the content is on screen: at the frame callback of the
// rendering update after the one that drew it, since the page starts no rendering update until the
// compositor has finished the previous frame (its tiles are painted off the main thread, so the end
// of the drawing update itself comes before the frame). Each click waits until the previous visit's
// slide-in has ended, so that no timing includes drawing another section's entrance.

import { launch } from './app.mjs';
import { filledStore } from './filled-store.mjs';
import { pageOf } from './page.mjs';

/** Section id (the navigation's data-section), its address and an element only its content has, with the filled store. */
export const SECTIONS = [
  { id: 'zelbora', path: '/', content: 'main .section .time-badge' },
  { id: 'horarios', path: '/horarios/', content: 'main .section [data-block-id]' },
  { id: 'notas', path: '/notas/', content: 'main .section [data-escenario]' },
  { id: 'calendario', path: '/calendario/', content: 'main .section .cells [data-date]' },
  { id: 'pendientes', path: '/pendientes/', content: 'main .section [data-todo-id]' },
  { id: 'ramos', path: '/ramos/', content: 'main .section [data-course]' },
  { id: 'config', path: '/configuracion/', content: 'main .section #apariencia' },
];

// Waits in the page for `check` to hold after the next click, then for the frame after it to be on screen.
// The promise is kept on window so that the driver can click meanwhile.
const ARM = `
  const [kind, arg] = arguments;
  const check = kind === 'selector'
    ? () => document.querySelector(arg) !== null
    : () => document.querySelector('[data-bench-floor] span')?.textContent === arg;
  window.__benchTiming = new Promise((done) => {
    addEventListener('click', () => {
      const start = performance.now();
      const steps = {};
      const at = () => performance.now() - start;
      const drawn = () => {
        steps.inPlace = at();
        requestAnimationFrame(() => {
          steps.update = at();
          setTimeout(() => (steps.updated = at()));
          requestAnimationFrame(() => {
            // A quick compositor can start this update before the timer's task runs.
            steps.updated ??= at();
            done({ ms: at(), steps });
          });
        });
      };
      if (check()) return drawn();
      const watch = new MutationObserver(() => {
        if (!check()) return;
        watch.disconnect();
        drawn();
      });
      watch.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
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
  window.__benchTiming.then((ms) => done(ms));`;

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
  const timed = async (kind, arg, click) => {
    await driver().executeScript(WATCH_ENTRANCES);
    await page.waitFor(() => driver().executeScript(SETTLED), 'the section kept sliding in');
    await driver().executeScript(ARM, kind, arg);
    await click();
    return driver().executeAsyncScript(READ);
  };
  return {
    openSection(id) {
      const section = SECTIONS.find((s) => s.id === id);
      return timed('selector', section.content, () => page.openSection(id));
    },

    async floor() {
      await driver().executeScript(FLOOR_BUTTON);
      const now = await driver().executeScript('return document.querySelector("[data-bench-floor] span").textContent');
      return timed('text', String(Number(now) + 1), () => page.click(driver().findElement({ css: '[data-bench-floor]' })));
    },
  };
}

/** The program launched on the filled store, with its page helpers and a click timer over them. */
export async function launchOnFilledStore() {
  const app = await launch();
  const page = pageOf(app);
  try {
    await page.frameReady();
    // Seeding restarts the program, so it runs on the filled store from its start.
    await page.seedStore(filledStore());
  } catch (error) {
    await app.quit();
    throw error;
  }
  return { app, page, timer: clickTimer(app, page) };
}
