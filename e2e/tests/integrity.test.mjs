// A hostile store file on the real program: courses that share a name, a course named
// "Otros", records of the wrong shape, a weekly entry and a one-off entry whose ids collide
// as block keys, and a course colour carrying extra declarations. Every section still
// opens and lists the well-formed records, nothing covers the window, and a restart
// still reaches the dashboard.
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { after, before, test } from 'node:test';

import { By } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';
import { serveLoopbackPage } from '../lib/loopback-page.mjs';
import { buttonByText, pageOf } from '../lib/page.mjs';

let app;
let page;
let loopback;
before(async () => {
  loopback = await serveLoopbackPage('');
  app = await launch();
  page = pageOf(app);
});
after(async () => {
  await app?.quit();
  await loopback?.close();
});

// A Monday; the one-off entry lies on it, the weekly one repeats on Mondays.
const CLOCK = '2026-03-02T09:00';
const todo = (text, ramoId) => ({ text, completed: false, ...(ramoId ? { ramoId } : {}), createdAt: '2026-03-01T12:00:00.000Z' });
const scenario = (name, scriptRaw) => ({ ramoId: 'c1', name, scriptRaw, variableEntries: {}, renderTypes: ['constraint'], lastResult: null });

const hostile = () => ({
  ACT: 's1',
  SEM: [['s1', { name: '2026-1' }]],
  PRE: {
    theme: 'dark',
    schedule: { showCalendarEvents: true, orientation: 'normal' },
    calendar: { showHorarios: false, showLista: false },
    layout: { sidebarCollapsed: false },
  },
  s1_RMS: [
    ['c1', { name: 'Cálculo', color: '#3b82f6' }],
    ['c2', { name: 'Cálculo', color: '#ef4444' }],
    ['c3', { name: 'Otros', color: '#22c55e' }],
    ['c4', {}],
    ['c5', { name: 'Física', color: `#ef4444;position:fixed;inset:0;z-index:99999;background-image:url(${loopback.url}x.png)` }],
  ],
  s1_TOD: [
    ['t1', todo('Guía uno', 'c1')],
    ['t2', todo('Guía dos', 'c2')],
    ['t3', todo('Guía otros', 'c3')],
    ['t4', todo('Sin ramo')],
  ],
  s1_ESC: [
    ['n1', scenario('Base', 'x >= 4')],
    ['n2', scenario('Numérico', 42)],
  ],
  s1_SCH: [
    ['X', { id: 'X', category: 'class', title: 'Semanal', ramoId: 'c5', daysOfWeek: [1], startTime: '10:00', endTime: '11:00' }],
    ['X-1', { id: 'X-1', category: 'exam', title: 'Importado', ramoId: 'c1', date: '2026-03-02', startTime: '12:00', endTime: '13:00' }],
  ],
});

const texts = (css) =>
  app.driver.executeScript(`return [...document.querySelectorAll(${JSON.stringify(css)})].map((e) => e.textContent.trim())`, css);

/** Waits until the elements matching `css` read exactly `expected`, in order. */
async function shows(css, expected) {
  await page.waitFor(async () => JSON.stringify(await texts(css)) === JSON.stringify(expected), `${css} did not read ${expected.join(', ')}`);
}

/** No section card failed, and nothing drawn from a course colour lies over the window. */
async function nothingBroken() {
  assert.deepEqual(await texts('.failed'), []);
  const covering = await app.driver.executeScript(
    `return [...document.querySelectorAll('body *')].filter((e) => getComputedStyle(e).zIndex === '99999').length`,
  );
  assert.equal(covering, 0);
  // The window's middle shows the frame's own content, not a layer laid over it.
  const middle = await app.driver.executeScript(
    'const e = document.elementFromPoint(innerWidth / 2, innerHeight / 2); return !!e?.closest("main, [role=dialog], .kit-backdrop")',
  );
  assert.ok(middle, 'something covers the middle of the window');
}

/** Restarts the program on the hostile file and waits for the notice of the records left out. */
async function startOnHostileFile() {
  await app.restart({ storeFile: hostile() });
  await page.frameReady();
  await page.waitFor(async () => (await page.dialogTitle()) === 'No se pudieron leer algunos datos', 'no notice');
}

test('a hostile store file: every section opens and lists the well-formed records', async () => {
  await page.frameReady();
  const keptBefore = (await readdir(app.dataDir)).filter((name) => name.startsWith('zelbora.json.corrupt-'));
  // The user is told once that some records were left out; a copy of the file is kept.
  await startOnHostileFile();
  await app.setClock(CLOCK);
  const kept = (await readdir(app.dataDir)).filter((name) => name.startsWith('zelbora.json.corrupt-') && !keptBefore.includes(name));
  assert.equal(kept.length, 1);
  await page.click(buttonByText('Entendido'));
  await page.dialogsGone();

  // The dashboard: one to-do bar per course, the course named "Otros" beside the bar of to-dos without one.
  await shows('.bar .name', ['Cálculo', 'Cálculo', 'Otros', 'Otros']);
  await nothingBroken();

  await page.openSection('ramos');
  await shows('.list .row .name', ['Cálculo', 'Cálculo', 'Otros', 'Física']);
  await nothingBroken();

  await page.openSection('horarios');
  // "Importado" at 12:00 lies just below what the timetable's card shows at first.
  await page.waitFor(() => app.driver.executeScript('return !!document.querySelector("[data-testid=timetable]")'), 'no timetable');
  await page.showWholeTimetable();
  await shows('[data-block-id] .title', ['Semanal', 'Importado']);
  // The course whose colour carried extra declarations is drawn in neutral grey.
  // Both blocks carry the same block id: the weekly "X" on weekday 1 and the one-off "X-1".
  assert.equal((await app.driver.findElements(By.css('[data-block-id="X-1"]'))).length, 2);
  const weeklyColour = await app.driver.executeScript(
    `return [...document.querySelectorAll('[data-block-id]')].find((b) => b.textContent.includes('Semanal')).style.getPropertyValue('--block-color').trim()`,
  );
  assert.equal(weeklyColour, '#64748b');
  await nothingBroken();

  await page.openSection('calendario');
  await page.waitFor(async () => (await texts('.add-event')).length === 1, 'the calendar did not open');
  await nothingBroken();

  await page.openSection('notas');
  await shows('[data-escenario] .name', ['Base']);
  await nothingBroken();

  await page.openSection('pendientes');
  await shows('.rows .row .title', ['Guía uno', 'Guía dos', 'Guía otros', 'Sin ramo']);
  await nothingBroken();

  await page.openSection('config');
  await nothingBroken();

  assert.equal(loopback.requests, 0, 'a course colour made a request');
  // The mended lists were written back: the next start has nothing to leave out.
  const contents = await page.readStore((stored) => stored.s1_RMS?.length === 4);
  assert.deepEqual(contents.s1_ESC.map(([id]) => id), ['n1']);
});

test('a restart after the hostile file still reaches the dashboard', async () => {
  // The hostile file read once: its notice dismissed and the mended lists written back.
  await startOnHostileFile();
  await page.click(buttonByText('Entendido'));
  await page.dialogsGone();
  await page.readStore((stored) => stored.s1_RMS?.length === 4);
  await app.restart();
  await page.frameReady();
  await shows('.bar .name', ['Cálculo', 'Cálculo', 'Otros', 'Otros']);
  assert.equal(await page.dialogTitle(), null);
  await nothingBroken();
});
