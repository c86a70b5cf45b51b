// Data of the previous version in local storage: the dialog at start, then migration or a fresh start.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { seedPreviousVersion } from '../lib/legacy.mjs';

const WAIT = 10000;
let app;
launchForFile((launched) => ({ app } = launched));

async function storeFile() {
  let contents = null;
  await app.driver.wait(async () => (contents = await app.readStoreFile('zelbora.json')) !== null, WAIT, 'no store file');
  return contents;
}

const seedPrevious = () => seedPreviousVersion(app);

const byText = (text) => By.xpath(`//*[normalize-space(.)=${JSON.stringify(text)}]`);
const bodyText = () => app.driver.findElement(By.css('body')).getText();

test('previous-version data is offered for migration and taken over', async () => {
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), WAIT, 'the frame did not appear');
  const fresh = await storeFile();
  await seedPrevious();
  await app.driver.wait(until.elementLocated(byText('Datos de la versión anterior encontrados')), WAIT);
  const text = await bodyText();
  assert.match(text, /2\s*ramos con evaluaciones \(no migrables al nuevo sistema\)/);
  assert.match(text, /2\s*semestres/);
  assert.equal((await app.driver.findElements(By.css('header.titlebar nav, aside'))).length, 0);
  const rootClass = () => app.driver.executeScript(() => document.documentElement.className);
  // Nothing is loaded yet, so the dialog shows in the default theme.
  assert.match(await rootClass(), /\bdark\b/);
  await (await app.driver.findElement(By.xpath('//button[normalize-space(.)="Migrar mis datos"]'))).click();
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), WAIT, 'the frame did not come back');

  let contents;
  await app.driver.wait(async () => {
    contents = await app.readStoreFile('zelbora.json');
    return contents.SEM.length === 3;
  }, WAIT, 'the semesters were not migrated');
  await app.driver.wait(async () => /\bnord\b/.test(await rootClass()), WAIT, 'the migrated theme was not applied');
  const names = contents.SEM.map(([, s]) => s.name);
  assert.deepEqual(names, ['Mis Datos', '2025-2', '2026-1']);
  assert.equal(contents.ACT, contents.SEM[2][0]);
  assert.equal(contents.SEM[0][0], fresh.ACT);
  const [older, active] = [contents.SEM[1][0], contents.ACT];
  assert.deepEqual(contents, {
    ...fresh,
    ACT: active,
    SEM: [[fresh.ACT, { name: 'Mis Datos' }], [older, { name: '2025-2' }], [active, { name: '2026-1' }]],
    PRE: {
      theme: 'nord',
      schedule: { showCalendarEvents: false, orientation: 'normal' },
      calendar: { showHorarios: false },
      layout: { sidebarCollapsed: false },
    },
    [`${older}_RMS`]: [['r0', { name: 'Historia', color: '#ef4444' }]],
    [`${active}_RMS`]: [['r1', { name: 'Cálculo', color: '#3b82f6' }]],
    // Weekly entries first, then the one-off ones.
    [`${active}_SCH`]: [
      ['h1', { id: 'h1', ramoId: 'r1', category: 'book', title: 'Cálculo', startTime: '08:30', endTime: '10:00', daysOfWeek: [3], description: '' }],
      ['e1', { id: 'e1', ramoId: 'r1', title: 'Certamen', category: 'event', date: '2026-04-15', description: 'Sala 1\nCap. 1-3' }],
    ],
  });
  const left = await app.driver.executeScript(() => Object.keys(localStorage).filter((k) => k.startsWith('ZELBORA_')));
  assert.deepEqual(left, ['ZELBORA_V2_DEVICE_ID']);

  await app.restart();
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), WAIT);
  assert.equal((await app.driver.findElements(byText('Datos de la versión anterior encontrados'))).length, 0);
});

test('"Empezar de cero" drops the previous data and keeps the device id', async () => {
  const before = await storeFile();
  await seedPrevious();
  await (await app.driver.wait(until.elementLocated(By.xpath('//button[normalize-space(.)="Empezar de cero"]')), WAIT)).click();
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), WAIT);
  const left = await app.driver.executeScript(() => Object.keys(localStorage).filter((k) => k.startsWith('ZELBORA_')));
  assert.deepEqual(left, ['ZELBORA_V2_DEVICE_ID']);
  const after = await app.readStoreFile('zelbora.json');
  assert.deepEqual(after.SEM, before.SEM);
});
