// The dashboard on the real program: the welcome layout of an empty semester, the
// widgets of a seeded one at a fixed time, the link to the calendar and the live
// switch back to the welcome layout.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { WAIT } from '../lib/page.mjs';

const CREATED = '2026-03-01T12:00:00.000Z';
// Ids from a calendar file may hold spaces and other characters an address encodes.
const EXAM_ID = 'control 1@uni.cl';

const SEEDED = {
  SEM: [['sem-1', { name: '2026-1' }]],
  ACT: 'sem-1',
  'sem-1_RMS': [['calculo', { name: 'Cálculo', color: '#ef4444' }]],
  'sem-1_SCH': [
    [
      'clase',
      { id: 'clase', title: 'Cálculo', category: 'book', ramoId: 'calculo', daysOfWeek: [1], startTime: '10:00', endTime: '11:00' },
    ],
    [
      EXAM_ID,
      { id: EXAM_ID, title: 'Control 1', category: 'exam', ramoId: 'calculo', date: '2026-06-05', startTime: '09:00', endTime: '10:30' },
    ],
  ],
  'sem-1_ESC': [
    [
      'base',
      {
        ramoId: 'calculo',
        name: 'Base',
        scriptRaw: 'nf = 0.5*c1 + 0.5*c2\nnf >= 4',
        variableEntries: {},
        renderTypes: ['constraint'],
        lastResult: { feasible: true, plan: [['c1', 4]], probability: 0.6, constraint_violations: [], libertad: [] },
        lastStrategy: 'punto_medio',
        lastHash: '',
      },
    ],
  ],
  'sem-1_TOD': [
    ['guia', { text: 'Guía 3', completed: true, ramoId: 'calculo', createdAt: CREATED }],
    ['informe', { text: 'Informe', completed: false, ramoId: 'calculo', createdAt: CREATED }],
    ['leer', { text: 'Leer capítulo 2', completed: false, createdAt: CREATED }],
  ],
};

const ONE_TODO = {
  SEM: [['sem-2', { name: 'Verano' }]],
  ACT: 'sem-2',
  'sem-2_TOD': [['solo', { text: 'Comprar cuaderno', completed: false, createdAt: CREATED }]],
};

let app;
let page;
launchForFile((launched) => ({ app, page } = launched));

// Text as written, not as styled: the card titles are drawn upper-case.
async function textOf(css) {
  const [element] = await app.driver.findElements(By.css(css));
  return element ? page.textOf(element) : null;
}

const waitForText = (css, pieces) =>
  page.waitFor(async () => {
    const text = await textOf(css);
    return text !== null && pieces.every((piece) => text.includes(piece));
  }, `${css} did not show ${pieces.join(', ')}`);

const NEXT_CLASS = '[role="group"][aria-label="Próxima clase"]';

const widgetCard = (title) => `//section[contains(@class,"widget")][.//h2[normalize-space()="${title}"]]`;

async function widgetText(title) {
  return page.textOf(await app.driver.findElement(By.xpath(widgetCard(title))));
}

// The seeded semester on a fresh program, its clock at `localTime`.
async function seededAt(localTime) {
  await app.restart({ storeFile: SEEDED });
  await page.frameReady();
  await app.setClock(localTime);
}

test('a fresh start shows the welcome layout', async () => {
  await page.frameReady();
  await waitForText('main', [
    'Zelbora',
    'Gestiona tus ramos, horarios y notas de forma inteligente.',
    'Otras apps',
    'Acciones Rápidas',
  ]);
  // The welcome content fades in: wait until the logo is shown.
  const logo = await app.driver.findElement(By.css('main img[alt="Zelbora Logo"]'));
  assert.ok(await page.waitFor(() => logo.isDisplayed(), 'the logo was not shown'));
  assert.equal((await app.driver.findElements(By.css(NEXT_CLASS))).length, 0);
});

test('a running class counts down to its end; set before its start, the card switches within a tick', async () => {
  await seededAt('2026-06-01T10:15:20');
  await waitForText(NEXT_CLASS, ['Ahora Mismo', 'Cálculo', 'En curso', 'Quedan 44m 39s', '10:00 – 11:00']);
  const width = await app.driver.executeScript(
    'return document.querySelector(arguments[0] + " .track .fill").style.width',
    NEXT_CLASS,
  );
  assert.equal(width, '25%');

  await app.setClock('2026-06-01T09:59:00');
  await waitForText(NEXT_CLASS, ['Próxima Clase', 'Empieza en 59s', 'Empieza a las 10:00']);
  assert.equal((await textOf(NEXT_CLASS)).includes('En curso'), false);
});

test('under an open dialog a running class\'s pulse, there before or starting meanwhile, ends its round and waits; it loops again once the dialog closes', async () => {
  await seededAt('2026-06-01T10:15:20');
  await waitForText(NEXT_CLASS, ['En curso']);
  // Each frame of a looping animation under the blur would paint the whole blurred page again.
  // The pulse's animation is kept from the page: once its last round ends, the element lists it no more.
  await app.driver.executeScript(
    'window.__pulse = document.querySelector(arguments[0] + " .pulse").getAnimations()[0]',
    NEXT_CLASS,
  );
  const rounds = () => app.driver.executeScript('return window.__pulse ? String(window.__pulse.effect.getTiming().iterations) : null');
  const roundsBecome = (check, message) => page.waitFor(async () => check(await rounds()), message);
  assert.equal(await rounds(), 'Infinity');

  await page.openImportDialog();
  await roundsBecome((value) => Number.isInteger(Number(value)) && Number(value) >= 1, 'the pulse went on looping under the dialog');
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await page.dialogsGone();
  await roundsBecome((value) => value === 'Infinity', 'the pulse did not loop again');

  // A class that begins while the dialog is open: its pulse starts under the blur, and its
  // animation is kept as it starts.
  await app.setClock('2026-06-01T09:59:00');
  await waitForText(NEXT_CLASS, ['Empieza en']);
  await page.openImportDialog();
  await app.driver.executeScript(`
    window.__pulse = null;
    document.addEventListener('animationstart', function started(event) {
      if (!event.target.matches('.pulse')) return;
      window.__pulse = event.target.getAnimations()[0];
      document.removeEventListener('animationstart', started);
    });`);
  await app.setClock('2026-06-01T10:15:20');
  await roundsBecome((value) => value === '1', 'the pulse that began under the dialog did not stop after one round');
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await page.dialogsGone();
  await roundsBecome((value) => value === 'Infinity', 'the pulse did not loop again');
});

test('probabilities, the to-do ring and the upcoming events of the seeded semester', async () => {
  await seededAt('2026-06-01T10:15:20');
  const probabilities = await page.waitFor(async () => {
    const text = await widgetText('Probabilidades');
    return text.includes('60%') && text;
  }, 'the probability did not show');
  assert.match(probabilities, /2026-1/);
  assert.match(probabilities, /Cálculo/);

  const todos = await page.waitFor(async () => {
    const text = await widgetText('Pendientes');
    return text.includes('1/3') && text;
  }, 'the to-dos did not show 1/3');
  const ring = await app.driver.findElement(By.xpath(`${widgetCard('Pendientes')}//*[contains(@class,"ring-text")]`));
  // Shown, not only there: the widgets of a page just loaded are still fading in.
  assert.ok(await page.waitFor(async () => (await ring.getText()) === '33%', 'the ring did not show 33%'));
  assert.match(todos, /Otros/);

  // The list follows the clock just set.
  const upcoming = await page.waitFor(async () => {
    const text = await widgetText('Próximos Eventos');
    return text.includes('Control 1') && text;
  }, 'the exam was not listed as upcoming');
  assert.match(upcoming, /VIE/);
  assert.match(upcoming, /7d/);
});

test('an upcoming event opens the calendar on its day and leaves no fragment', async () => {
  await seededAt('2026-06-01T10:15:20');
  const row = await app.driver.wait(
    until.elementLocated(By.xpath(`${widgetCard('Próximos Eventos')}//button[contains(normalize-space(),"Control 1")]`)),
    WAIT,
  );
  await row.click();
  await page.waitForPath('/calendario/');
  await page.waitFor(async () => (await app.driver.executeScript('return location.hash')) === '', 'the fragment was left');
  await app.driver.wait(
    until.elementLocated(By.css('button[data-date="2026-06-05"][aria-pressed="true"]')),
    WAIT,
    '5 June is not selected',
  );
});

test('one to-do is enough for the widgets; deleting it brings back the welcome layout', async () => {
  await app.restart({ storeFile: ONE_TODO });
  await page.frameReady();
  await waitForText('main', ['Pendientes', '0/1', 'Próximos Eventos', 'No hay eventos próximos']);
  await waitForText(NEXT_CLASS, ['Estado', 'Día libre']);

  await page.openSection('pendientes');
  const card = await app.driver.wait(
    until.elementLocated(By.xpath('//li[@data-todo-id="solo"]//*[normalize-space()="Comprar cuaderno"]')),
    WAIT,
    'the to-do is not listed',
  );
  await card.click();
  const dialog = await app.driver.wait(until.elementLocated(By.css('[role="dialog"]')), WAIT, 'the editor did not open');
  await page.transitionsDone();
  await dialog.findElement(By.xpath('.//button[normalize-space()="Eliminar"]')).click();
  await page.waitFor(
    async () => (await app.driver.findElements(By.css('li[data-todo-id="solo"]'))).length === 0,
    'the to-do was not deleted',
  );

  await page.openSection('zelbora');
  await waitForText('main', ['Gestiona tus ramos, horarios y notas de forma inteligente.', 'Otras apps', 'Acciones Rápidas']);
  assert.equal((await app.driver.findElements(By.css(NEXT_CLASS))).length, 0);
});
