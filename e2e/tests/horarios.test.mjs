// The weekly timetable on the real program: creating a class, the two editors
// on stored entries, the stored view toggles and the week following the clock.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { isDeepStrictEqual } from 'node:util';

import { By, Key, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { elementsOf } from '../lib/page.mjs';

let app;
let page;
launchForFile((launched) => ({ app, page } = launched));

const WAIT = 10000;
const textOf = (element) => app.driver.executeScript('return arguments[0].textContent.replace(/\\s+/g, " ").trim()', element);
const TOOLBAR = '[data-testid="schedule-toolbar"]';
const { $, $$, button } = elementsOf(() => app);

// Wednesday of the week 2 mar – 8 mar 2026.
const CLOCK = '2026-03-04T10:00';

async function openTimetable() {
  await app.driver.get('app://localhost/horarios/');
  await app.driver.wait(until.elementLocated(By.css('[data-testid="timetable"]')), WAIT, 'the timetable did not appear');
  await app.setClock(CLOCK);
  await app.driver.wait(async () => (await textOf(await $('[data-testid="week-label"]'))) === '2 mar – 8 mar', WAIT);
}

// The open dialog with this title, once it has slid into place (a moving button cannot be clicked).
async function dialog(title) {
  const found = await app.driver.wait(async () => {
    for (const d of await $$('[role="dialog"]')) if ((await textOf(await d.findElement(By.css('[role="heading"]')))) === title) return d;
    return null;
  }, WAIT, `the dialog "${title}" did not open`);
  await app.driver.wait(
    () => app.driver.executeScript('return arguments[0].getAnimations().every((a) => a.playState === "finished")', found),
    WAIT,
    `the dialog "${title}" did not settle`,
  );
  return found;
}

const pressEscape = () => app.driver.actions().sendKeys(Key.ESCAPE).perform();

async function noDialog() {
  await app.driver.wait(async () => (await $$('[role="dialog"]')).length === 0, WAIT, 'the dialog did not close');
}

async function storeContents() {
  let contents = null;
  await app.driver.wait(async () => (contents = await app.readStoreFile('zelbora.json')) !== null, WAIT, 'no store file');
  return contents;
}

async function scheduleWhen(check) {
  let list = null;
  await app.driver.wait(async () => {
    const contents = await app.readStoreFile('zelbora.json');
    list = contents?.[`${contents.ACT}_SCH`] ?? [];
    return check(list);
  }, WAIT, 'the schedule was not written');
  return list;
}

const blockBox = (blockId) =>
  app.driver.executeScript(
    `const b = document.querySelector('[data-block-id="' + arguments[0] + '"]');
     return b && { weekday: b.parentElement.dataset.weekday, top: b.offsetTop, height: b.offsetHeight };`,
    blockId,
  );

test('"Clase" creates a weekly entry on Monday drawn at 08:00–09:30', async () => {
  await page.resize(1200);
  await openTimetable();
  await page.click(button('Clase', TOOLBAR));
  const editor = await dialog('Nuevo Horario');
  const values = await app.driver.executeScript(
    `const d = arguments[0];
     return [d.querySelector('[aria-label="Hora de inicio"]').value, d.querySelector('[aria-label="Hora de término"]').value,
       d.querySelector('[aria-label="Examen"]').getAttribute('aria-pressed')];`,
    editor,
  );
  assert.deepEqual(values, ['08:00', '09:30', 'true']);
  const create = await button('Crear', '[role="dialog"]');
  assert.equal(await create.isEnabled(), false);
  const monday = await button('L', '[role="dialog"]');
  await page.click(monday);
  await app.driver.wait(async () => (await monday.getAttribute('aria-pressed')) === 'true' && create.isEnabled(), WAIT, '"Crear" stayed disabled');
  await page.click(create);
  await noDialog();

  const list = await scheduleWhen((l) => l.length === 1);
  const [[id, entry]] = list;
  assert.deepEqual(entry, { id, category: 'exam', daysOfWeek: [1], startTime: '08:00', endTime: '09:30' });
  await app.driver.wait(async () => (await blockBox(`${id}-1`)) !== null, WAIT, 'the block is not drawn');
  assert.deepEqual(await blockBox(`${id}-1`), { weekday: '1', top: 140, height: 180 });
});

test('Tab reaches a block below what the card has shown', async () => {
  const contents = await storeContents();
  const sem = contents.ACT;
  await app.restart({
    storeFile: {
      ...contents,
      [`${sem}_SCH`]: [
        ['early', { id: 'early', category: 'class', daysOfWeek: [1], startTime: '08:00', endTime: '09:00' }],
        ['late', { id: 'late', category: 'class', daysOfWeek: [1], startTime: '20:00', endTime: '21:00' }],
      ],
    },
  });
  await page.resize(1200);
  await openTimetable();
  await app.driver.wait(async () => (await blockBox('early-1')) !== null, WAIT, 'the first block is not drawn');
  assert.equal(await blockBox('late-1'), null, 'the block at 20:00 was drawn before it was shown');

  await app.driver.executeScript('document.querySelector(\'[data-block-id="early-1"]\').focus()');
  await app.driver.actions().sendKeys(Key.TAB).perform();
  await app.driver.wait(
    () => app.driver.executeScript('return document.activeElement?.getAttribute("data-block-id") === "late-1"'),
    WAIT,
    'Tab did not reach the block at 20:00',
  );
});

test('stored entries open their editors; Escape closes only the one-off editor', async () => {
  const contents = await storeContents();
  const sem = contents.ACT;
  await app.restart({
    storeFile: {
      ...contents,
      [`${sem}_RMS`]: [['ramo-1', { name: 'Cálculo', color: '#3b82f6' }]],
      [`${sem}_SCH`]: [
        ['w1', { id: 'w1', category: 'lab', ramoId: 'ramo-1', daysOfWeek: [3], startTime: '14:00', endTime: '15:30' }],
        ['x1', { id: 'x1', title: 'Control 1', category: 'exam', date: '2026-03-03', startTime: '10:00', endTime: '11:00' }],
      ],
    },
  });
  await page.resize(1200);
  await openTimetable();
  // The weekly entry at 14:00 lies below what the card shows at first.
  await page.showWholeTimetable();
  await app.driver.wait(async () => (await blockBox('w1-3')) !== null, WAIT, 'the weekly entry is not drawn');
  assert.equal(await blockBox('x1'), null);

  await page.click(button('Calendario', TOOLBAR));
  await app.driver.wait(async () => (await blockBox('x1')) !== null, WAIT, 'the one-off event is not drawn');
  await page.click($('[data-block-id="x1"]'));
  await dialog('Editar evento');
  await pressEscape();
  await noDialog();

  await page.click($('[data-block-id="w1-3"]'));
  const weekly = await dialog('Editar Horario');
  await pressEscape();
  // The key was handled when the action returned: the dialog is still open and not closing.
  assert.equal(await weekly.getAttribute('data-state'), 'open');
  assert.equal((await $$('[role="dialog"]')).length, 1);
  await page.click(button('Cancelar', '[role="dialog"]'));
  await noDialog();

  await page.click($('[data-block-id="x1"]'));
  await dialog('Editar evento');
  await page.click(button('Quitar hora', '[role="dialog"]'));
  await page.click(button('Guardar', '[role="dialog"]'));
  await noDialog();
  const list = await scheduleWhen((l) => l.some(([id, e]) => id === 'x1' && !('startTime' in e)));
  assert.deepEqual(Object.fromEntries(list).x1, { id: 'x1', title: 'Control 1', category: 'exam', date: '2026-03-03' });
});

test('"Rotar vista" and "Calendario" survive a restart', async () => {
  const contents = await storeContents();
  await app.restart({
    storeFile: { ...contents, PRE: { ...contents.PRE, schedule: { showCalendarEvents: false, orientation: 'normal' } } },
  });
  await openTimetable();
  const pressed = async (label) => (await button(label, TOOLBAR)).getAttribute('aria-pressed');
  assert.deepEqual([await pressed('Rotar vista'), await pressed('Calendario')], ['false', 'false']);
  await page.click(button('Calendario', TOOLBAR));
  await page.click(button('Rotar vista', TOOLBAR));
  await app.driver.wait(until.elementLocated(By.css('[data-view="rotated"]')), WAIT);
  const stored = async () => (await storeContents()).PRE?.schedule;
  await app.driver.wait(
    async () => isDeepStrictEqual(await stored(), { showCalendarEvents: true, orientation: 'rotated' }),
    WAIT,
    'not stored',
  );
  await app.restart();
  await openTimetable();
  assert.equal((await $$('[data-view="rotated"]')).length, 1);
  assert.deepEqual([await pressed('Rotar vista'), await pressed('Calendario')], ['true', 'true']);
});

test('the simulated clock moves the shown week to its date', async () => {
  await openTimetable();
  await page.click(button('Semana siguiente', TOOLBAR));
  await app.driver.wait(async () => (await textOf(await $('[data-testid="week-label"]'))) === '9 mar – 15 mar', WAIT);
  await app.setClock('2026-07-15T09:00');
  await app.driver.wait(
    async () => (await textOf(await $('[data-testid="week-label"]'))) === '13 jul – 19 jul',
    WAIT,
    'the week did not follow the clock',
  );
  await app.clearClock();
});
