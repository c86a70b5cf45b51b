// The month calendar on the real program: entry links, the "Horarios" toggle
// and its stored choice, the course filter and creating an event.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { elementsOf, WAIT } from '../lib/page.mjs';

const SEMESTER = 'sem-1';
// A Wednesday.
const TODAY = '2026-05-20T10:00';

const oneOff = (id, date, fields = {}) => [id, { id, category: 'exam', date, ...fields }];
const STORE = {
  SEM: [[SEMESTER, { name: '2026 Otoño' }]],
  ACT: SEMESTER,
  [`${SEMESTER}_RMS`]: [
    ['calculo', { name: 'Cálculo', color: '#3b82f6' }],
    ['fisica', { name: 'Física', color: '#ef4444' }],
  ],
  [`${SEMESTER}_SCH`]: [
    oneOff('certamen', '2026-06-15', { title: 'Certamen 1', ramoId: 'calculo' }),
    oneOff('ev 1', '2026-07-08', { title: 'Salida a terreno' }),
    ['clase-viernes', { id: 'clase-viernes', category: 'assist', daysOfWeek: [5], startTime: '10:00', endTime: '11:30', title: 'Cátedra', ramoId: 'calculo' }],
    oneOff('dia-1', '2026-05-12', { title: 'Física 1', ramoId: 'fisica', startTime: '09:00' }),
    oneOff('dia-2', '2026-05-12', { title: 'Física 2', ramoId: 'fisica' }),
    oneOff('dia-3', '2026-05-12', { title: 'Física 3', ramoId: 'fisica' }),
    oneOff('dia-4', '2026-05-12', { title: 'Cálculo 1', ramoId: 'calculo' }),
    oneOff('dia-5', '2026-05-12', { title: 'Cálculo 2', ramoId: 'calculo' }),
    oneOff('dia-6', '2026-05-12', { title: 'Libre 1' }),
    oneOff('dia-7', '2026-05-12', { title: 'Libre 2' }),
  ],
};

let app;
let page;
launchForFile(async (launched) => {
  ({ app, page } = launched);
  await app.restart({ storeFile: STORE });
});

const { $, $$, button } = elementsOf(() => app);
const script = (text, ...args) => app.driver.executeScript(text, ...args);
const textOf = (css) => script('return document.querySelector(arguments[0])?.textContent.replace(/\\s+/g, " ").trim() ?? null', css);
const count = async (css) => (await $$(css)).length;

// Sets today, then reaches the calendar afresh through the sidebar.
async function openCalendar() {
  await page.frameReady();
  await app.setClock(TODAY);
  await button('Zelbora', 'nav.sidebar').click();
  await page.waitFor(async () => (await count('.calendar-page')) === 0, 'the calendar stayed open');
  await button('Calendario', 'nav.sidebar').click();
  await app.driver.wait(until.elementLocated(By.css('.calendar-page')), WAIT, 'the calendar did not open');
}

const monthTitle = () => textOf('.month-title');
const selectedDay = () => script('return document.querySelector(".cell[aria-pressed=true]")?.dataset.date ?? null');
const panelIds = () => script('return [...document.querySelectorAll(".panel [data-entry-id]")].map((e) => e.dataset.entryId)');
const cellIconCount = (date) => count(`.cell[data-date="${date}"] .icon`);
const toggle = (name) => $(`.view-toggle button[aria-label="${name}"]`);
const stored = async (key) => (await app.readStoreFile('zelbora.json'))?.[key];

async function selectDay(date) {
  await $(`.cell[data-date="${date}"]`).click();
  await page.waitFor(async () => (await selectedDay()) === date, `${date} was not selected`);
}

async function followLink(hash, month, day) {
  await script('location.hash = arguments[0]', hash);
  await page.waitFor(async () => (await monthTitle()) === month && (await selectedDay()) === day, `the link ${hash} did not select ${day}`);
  await page.waitFor(async () => (await script('return location.hash')) === '', 'the fragment stayed in the address');
  assert.equal(await script('return location.pathname'), '/calendario/');
}

test('an entry link selects its day and leaves the address without fragment', async () => {
  await openCalendar();
  assert.equal(await monthTitle(), 'mayo de 2026');
  assert.equal(await selectedDay(), '2026-05-20');
  await followLink('certamen', 'junio de 2026', '2026-06-15');
  // The id holds a space, which the address carries percent-encoded.
  await followLink('ev 1', 'julio de 2026', '2026-07-08');
  await followLink('clase-viernes', 'mayo de 2026', '2026-05-22');
});

test('weekly entries show only with "Horarios" on, and the choice survives a restart', async () => {
  await openCalendar();
  await selectDay('2026-05-22');
  assert.equal(await toggle('Horarios').getAttribute('aria-pressed'), 'false');
  assert.equal(await cellIconCount('2026-05-22'), 0);
  assert.deepEqual(await panelIds(), []);
  assert.equal(await textOf('.panel .empty'), 'Sin eventos.');

  await toggle('Horarios').click();
  await page.waitFor(async () => (await cellIconCount('2026-05-22')) === 1, 'the class did not show on its Friday');
  assert.equal(await cellIconCount('2026-05-29'), 1);
  assert.equal(await cellIconCount('2026-05-21'), 0);
  assert.deepEqual(await panelIds(), ['clase-viernes']);
  await page.waitFor(async () => (await stored('PRE'))?.calendar?.showHorarios === true, 'the choice was not stored');

  await app.restart();
  await openCalendar();
  assert.equal(await toggle('Horarios').getAttribute('aria-pressed'), 'true');
  await selectDay('2026-05-22');
  assert.deepEqual(await panelIds(), ['clase-viernes']);
});

test('a day with seven entries shows five icons and "+2"', async () => {
  await openCalendar();
  assert.equal(await cellIconCount('2026-05-12'), 5);
  assert.equal(await textOf('.cell[data-date="2026-05-12"] .more'), '+2');
});

test('a chosen course narrows every view; "Todos los ramos" clears it; a click outside closes the list', async () => {
  await openCalendar();
  await selectDay('2026-05-12');
  await $('.picker-button').click();
  await button('Física', '.picker-list').click();
  await page.waitFor(async () => (await textOf('.picker-button')) === 'Física', 'the course was not chosen');
  assert.equal(await count('.picker-list'), 0);
  assert.equal(await cellIconCount('2026-05-12'), 3);
  assert.equal(await count('.cell[data-date="2026-05-12"] .more'), 0);
  assert.deepEqual(await panelIds(), ['dia-1', 'dia-2', 'dia-3']);
  assert.equal(await count('.timeline [data-entry-id]'), 1);

  await toggle('Lista').click();
  await page.waitFor(async () => (await count('.list tbody tr')) > 0, 'the list did not show');
  const listed = await script('return [...document.querySelectorAll(".list tbody tr")].map((e) => e.dataset.entryId)');
  // Untimed rows come first on their day.
  assert.deepEqual(listed, ['dia-2', 'dia-3', 'dia-1']);
  await toggle('Lista').click();
  await app.driver.wait(until.elementLocated(By.css('.grid-card')), WAIT);

  await $('.picker-button').click();
  await button('Todos los ramos', '.picker-list').click();
  await page.waitFor(async () => (await textOf('.cell[data-date="2026-05-12"] .more')) === '+2', 'the filter was not cleared');

  await $('.picker-button').click();
  assert.equal(await count('.picker-list'), 1);
  await $('.month-title').click();
  await page.waitFor(async () => (await count('.picker-list')) === 0, 'a click outside did not close the list');
});
test('"Evento" opens a new event on the selected day and saving stores it', async () => {
  await openCalendar();
  await selectDay('2026-05-20');
  await button('Evento', '.toolbar').click();
  await page.waitFor(async () => (await page.dialogTitle()) === 'Nuevo evento', 'the editor did not open');
  await page.transitionsDone();
  const dialog = await $('[role="dialog"]');
  assert.equal(await dialog.findElement(By.css('input[type="date"]')).getAttribute('value'), '2026-05-20');
  await button('Crear', '[role="dialog"]').click();
  await page.waitFor(async () => (await count('[role="dialog"]')) === 0, 'the editor did not close');
  await page.waitFor(
    async () => (await stored(`${SEMESTER}_SCH`)).some(([, e]) => e.date === '2026-05-20' && e.category === 'other'),
    'the new event was not stored',
  );
  await page.waitFor(async () => (await cellIconCount('2026-05-20')) === 1, 'the new event does not show');
});
