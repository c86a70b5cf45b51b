// The to-do list on the real program: the filters, the editor's blank-title
// rule and completing a to-do from the keyboard.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { elementsOf, WAIT } from '../lib/page.mjs';

const SEMESTER = 'sem-1';
const CREATED = '2026-03-01T12:00:00.000Z';
const STORE = {
  SEM: [[SEMESTER, { name: '2026 Otoño' }]],
  ACT: SEMESTER,
  [`${SEMESTER}_RMS`]: [['calculo', { name: 'Cálculo', color: '#3b82f6' }]],
  [`${SEMESTER}_TOD`]: [
    ['guia', { text: 'Guía 3', completed: false, ramoId: 'calculo', createdAt: CREATED }],
    ['leer', { text: 'Leer capítulo 2', body: 'Páginas 10 a 30', completed: false, createdAt: CREATED }],
    ['informe', { text: 'Informe', completed: true, createdAt: CREATED }],
  ],
};

let app;
let page;
launchForFile(async (launched) => {
  ({ app, page } = launched);
  await app.restart({ storeFile: STORE });
});

const { $, $$, button } = elementsOf(() => app);
const listed = () => app.driver.executeScript('return [...document.querySelectorAll("li[data-todo-id]")].map((e) => e.dataset.todoId)');
const dialogs = async () => (await $$('[role="dialog"]')).length;
const pressed = (name) => $(`.status-toggle button[aria-label="${name}"]`).getAttribute('aria-pressed');

async function openTodos() {
  await page.frameReady();
  await button('Pendientes', 'nav.sidebar').click();
  await app.driver.wait(until.elementLocated(By.css('.todos-page')), WAIT, 'the to-dos did not open');
}

test('only open to-dos are listed at first', async () => {
  await openTodos();
  await page.waitFor(async () => (await listed()).length === 2, 'the to-dos did not show');
  assert.deepEqual(await listed(), ['guia', 'leer']);
  assert.equal(await pressed('Pendiente'), 'true');
  assert.equal(await pressed('Completado'), 'false');
});

test('"Nuevo" keeps "Crear" disabled while the title is blank', async () => {
  await openTodos();
  await button('Nuevo', '.toolbar').click();
  await page.waitFor(async () => (await page.dialogTitle()) === 'Nuevo pendiente', 'the editor did not open');
  await page.transitionsDone();
  const dialog = await $('[role="dialog"]');
  const create = () => button('Crear', '[role="dialog"]');
  assert.equal(await (await create()).isEnabled(), false);
  assert.equal(await app.driver.executeScript('return getComputedStyle(arguments[0]).opacity', await create()), '0.4');
  // Both text areas carry the class themselves, not their wrappers.
  assert.equal((await dialog.findElements(By.css('textarea.todo-textarea-input'))).length, 2);
  const title = await dialog.findElement(By.css('textarea[placeholder="¿Qué tienes que hacer?"]'));
  await title.sendKeys('   ');
  assert.equal(await (await create()).isEnabled(), false);
  await title.sendKeys(Key.ENTER);
  assert.equal(await dialogs(), 1);
  await button('Cancelar', '[role="dialog"]').click();
  await page.waitFor(async () => (await dialogs()) === 0, 'the editor did not close');
  assert.deepEqual(await listed(), ['guia', 'leer']);
});

test('below 640 px the editor is a sheet whose footer keeps at least 16 px below its buttons', async () => {
  await openTodos();
  await page.resize(600);
  await button('Nuevo', '.toolbar').click();
  await page.waitFor(async () => (await page.dialogTitle()) === 'Nuevo pendiente', 'the editor did not open');
  await page.transitionsDone();
  const sheet = await app.driver.executeScript(`
    const dialog = document.querySelector('[role="dialog"]');
    const footer = dialog.querySelector('.kit-side-footer');
    const create = [...footer.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Crear');
    return { form: dialog.dataset.form, gap: dialog.getBoundingClientRect().bottom - create.getBoundingClientRect().bottom, padding: getComputedStyle(footer).paddingBottom };`);
  assert.equal(sheet.form, 'sheet');
  assert.equal(sheet.padding, '16px');
  assert.ok(sheet.gap >= 16, `${sheet.gap} px below the buttons`);
  await button('Cancelar', '[role="dialog"]').click();
  await page.waitFor(async () => (await dialogs()) === 0, 'the editor did not close');
  await page.resize(1200);
});

test('Space on a completion circle stores it done without opening the editor', async () => {
  await openTodos();
  const circle = await $('li[data-todo-id="guia"] button[aria-label="Marcar como completado"]');
  await app.driver.executeScript('arguments[0].focus()', circle);
  await circle.sendKeys(Key.SPACE);
  await page.waitFor(async () => !(await listed()).includes('guia'), 'the done to-do stayed in the list');
  await page.waitFor(
    async () => (await app.readStoreFile('zelbora.json'))[`${SEMESTER}_TOD`].find(([id]) => id === 'guia')[1].completed === true,
    'the completion was not stored',
  );
  assert.equal(await dialogs(), 0);

  await $('.status-toggle button[aria-label="Completado"]').click();
  await page.waitFor(async () => (await listed()).join() === 'guia,leer,informe', 'the done to-dos did not show');
});

test('leaving and returning resets the filters', async () => {
  // The seeded to-dos, whatever an earlier test marked done.
  await app.restart({ storeFile: STORE });
  await openTodos();
  await $('.status-toggle button[aria-label="Completado"]').click();
  await $('.status-toggle button[aria-label="Pendiente"]').click();
  await page.waitFor(async () => (await pressed('Pendiente')) === 'false', 'the toggle did not switch');
  await button('Calendario', 'nav.sidebar').click();
  await page.waitFor(async () => (await $$('.todos-page')).length === 0, 'the to-dos stayed open');
  await openTodos();
  assert.equal(await pressed('Pendiente'), 'true');
  assert.equal(await pressed('Completado'), 'false');
  await page.waitFor(async () => (await listed()).join() === 'guia,leer', 'the open to-dos did not show alone');
});
