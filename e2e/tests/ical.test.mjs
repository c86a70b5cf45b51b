// Importing a calendar file through the home page's quick action, on the real program.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { after, before, test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';
import { byText, pageOf, WAIT } from '../lib/page.mjs';

let app;
let page;
let folder;

before(async () => {
  app = await launch();
  page = pageOf(app);
  folder = await mkdtemp(join(tmpdir(), 'zelbora-ics-'));
});
after(async () => {
  await app?.quit();
  await rm(folder, { recursive: true, force: true });
});

const calendar = (...events) =>
  ['BEGIN:VCALENDAR', 'VERSION:2.0', ...events.flatMap((lines) => ['BEGIN:VEVENT', ...lines, 'END:VEVENT']), 'END:VCALENDAR', ''].join('\r\n');
const WEEKLY_CLASS = [
  'UID:clase semanal@uni.cl',
  'SUMMARY:Cálculo I',
  'DTSTART;TZID=America/Santiago:20260302T083000',
  'DTEND;TZID=America/Santiago:20260302T100000',
  'RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20260703T035959Z',
  'LOCATION:Sala B-204',
];
const MOVED = [
  'UID:clase semanal@uni.cl',
  'RECURRENCE-ID;TZID=America/Santiago:20260304T083000',
  'SUMMARY:Cálculo I (cambio de sala)',
  'DTSTART;TZID=America/Santiago:20260304T110000',
  'DTEND;TZID=America/Santiago:20260304T123000',
];

async function writeIcs(name, text) {
  const path = join(folder, name);
  await writeFile(path, text);
  return path;
}

async function waitForText(text) {
  return app.driver.wait(until.elementLocated(byText(text)), WAIT, `"${text}" did not appear`);
}

async function openImport() {
  await page.frameReady();
  await page.openImportDialog();
}

async function choose(path) {
  const input = await app.driver.findElement(By.css('[data-testid="ics-file-input"]'));
  await input.sendKeys(path);
}

async function storedSchedule() {
  const contents = await app.readStoreFile('zelbora.json');
  return contents?.[`${contents.ACT}_SCH`] ?? [];
}

async function waitForSchedule(check, message) {
  let schedule;
  await app.driver.wait(async () => check((schedule = await storedSchedule())), WAIT, message);
  return schedule;
}

const panelGone = () => page.dialogsGone();

test('a wrong ending is refused before reading', async () => {
  await openImport();
  await choose(await writeIcs('horario.ICS', calendar(WEEKLY_CLASS)));
  await waitForText('El archivo debe ser .ics');
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await panelGone();
});

test('a weekly class with a time zone is listed once and stored with its UID', async () => {
  await openImport();
  await choose(await writeIcs('horario.ics', calendar(WEEKLY_CLASS)));
  await waitForText('1 evento encontrado');
  assert.equal((await app.driver.findElements(byText('El archivo debe ser .ics'))).length, 0);
  await page.click(waitForText('Importar 1 evento'));
  await panelGone();
  const schedule = await waitForSchedule((s) => s.length === 1, 'the event was not stored');
  assert.deepEqual(schedule, [
    [
      'clase semanal@uni.cl',
      {
        category: 'book',
        daysOfWeek: [1, 2, 3, 4, 5],
        description: 'Sala B-204',
        endTime: '10:00',
        id: 'clase semanal@uni.cl',
        startTime: '08:30',
        title: 'Cálculo I',
      },
    ],
  ]);
  // The timetable draws it Monday to Friday, then the home page takes the next import.
  await page.openSection('horarios');
  await page.waitFor(
    async () => (await app.driver.findElements(By.css('[data-block-id^="clase semanal@uni.cl-"]'))).length === 5,
    'the class is not drawn on five days'
  );
  await page.openSection('zelbora');
});

test('importing the same file again leaves one event', async () => {
  const file = await writeIcs('horario.ics', calendar(WEEKLY_CLASS));
  for (let round = 0; round < 2; round++) {
    await openImport();
    await choose(file);
    await page.click(waitForText('Importar 1 evento'));
    await panelGone();
    await waitForSchedule((s) => s.length === 1, 'the event was not stored');
  }
  const contents = await app.readStoreFile('zelbora.json');
  assert.equal(contents[`${contents.ACT}_SCH`].length, 1);
});

test('a class with one moved occurrence lists one entry and stores the weekly class', async () => {
  await openImport();
  await choose(await writeIcs('movido.ics', calendar(WEEKLY_CLASS, MOVED)));
  await waitForText('1 evento encontrado');
  await page.click(waitForText('Importar 1 evento'));
  await panelGone();
  const schedule = await waitForSchedule((s) => s.length === 1, 'the class was not stored');
  assert.deepEqual(schedule[0][1].daysOfWeek, [1, 2, 3, 4, 5]);
});

test('the "Incluir" toggles look different on and off', async () => {
  await openImport();
  await choose(await writeIcs('toggles.ics', calendar(WEEKLY_CLASS)));
  await waitForText('1 evento encontrado');
  const toggle = await app.driver.findElement(By.css('button[aria-label="Ubicación"]'));
  // Its look once its colour transition has ended, with its pressed state.
  const look = async () => {
    await page.transitionsDone();
    return app.driver.executeScript(
      `const s = getComputedStyle(arguments[0]);
       return { pressed: arguments[0].getAttribute('aria-pressed'), face: [s.backgroundColor, s.borderTopColor, s.color].join(' ') };`,
      toggle,
    );
  };
  const first = await look();
  await page.click(toggle);
  const flipped = await page.waitFor(async () => {
    const now = await look();
    return now.pressed !== first.pressed && now;
  });
  assert.notEqual(flipped.face, first.face);
  await page.click(toggle);
  // Back to its first look: the pointer's leaving may start a colour transition after a
  // transitions-done wait has passed, so the look is awaited rather than read once.
  await page.waitFor(async () => isDeepStrictEqual(await look(), first), 'the toggle did not look as at first again');
  assert.deepEqual(await look(), first);
  await app.driver.findElement(By.css('body')).sendKeys('\uE00C');
  await panelGone();
});

test('an export with malformed dates keeps its weekly class and says what it left out', async () => {
  await openImport();
  const malformed = [
    'UID:clase rota@uni.cl',
    'SUMMARY:Álgebra',
    'DTSTART;TZID=America/Santiago:20260303T1000',
    'DTEND;TZID=America/Santiago:20260303T1130',
    'RRULE:FREQ=WEEKLY;BYDAY=TU,TH;UNTIL=2026063',
  ];
  const withoutUid = (n) => Array.from({ length: n }, (_, i) => [`SUMMARY:Sin UID ${i}`, 'DTSTART:20260304T100000']);
  await choose(await writeIcs('roto.ics', calendar(malformed, ...withoutUid(2), ['UID:sin-fecha', 'DTSTART:2026-03-05'])));
  await waitForText('1 evento encontrado');
  await waitForText('2 eventos sin UID omitidos · 1 evento sin fecha legible omitido');
  await page.click(waitForText('Importar 1 evento'));
  await panelGone();
  const schedule = await waitForSchedule((s) => s.some(([id]) => id === 'clase rota@uni.cl'), 'the class was not stored');
  assert.deepEqual(
    schedule.find(([id]) => id === 'clase rota@uni.cl')[1],
    { category: 'book', daysOfWeek: [2, 4], endTime: '11:30', id: 'clase rota@uni.cl', startTime: '10:00', title: 'Álgebra' },
  );
});

test('a dropped file is read like a chosen one', async () => {
  await openImport();
  await app.driver.executeScript(
    `const zone = [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Arrastra un archivo .ics'));
     const data = new DataTransfer();
     data.items.add(new File([arguments[0]], 'soltado.ics', { type: 'text/calendar' }));
     zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
     zone.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));`,
    calendar(['UID:certamen', 'SUMMARY:Certamen 1', 'DTSTART;VALUE=DATE:20260415'], ['UID:control', 'DTSTART;VALUE=DATE:20260420'])
  );
  await waitForText('2 eventos encontrados');
  await waitForText('soltado.ics');
  await waitForText('Importar 2 eventos');
  // "Cambiar archivo" leads back to the upload view.
  await page.click(By.css('button[title="Cambiar archivo"]'));
  await page.waitFor(
    async () => (await app.driver.findElement(By.xpath('//button[contains(., "Arrastra un archivo .ics")]'))).isDisplayed(),
    'the upload view did not come back',
  );
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await panelGone();
});

test('an import cut short by a kill leaves all of the selected events or none', async () => {
  const day = (i) => `2026${String((i % 12) + 1).padStart(2, '0')}${String((i % 28) + 1).padStart(2, '0')}`;
  const events = Array.from({ length: 2000 }, (_, i) => [`UID:corte-${i}`, `SUMMARY:Clase ${i}`, `DTSTART;VALUE=DATE:${day(i)}`]);
  await openImport();
  await choose(await writeIcs('grande.ics', calendar(...events)));
  await page.click(waitForText('Importar 2000 eventos'));
  // Killed as soon as the store file holds any of them: a store written in steps would hold a part.
  await waitForSchedule((s) => s.some(([id]) => id.startsWith('corte-')), 'nothing of the import was stored');
  await app.restart({ kill: true });
  const imported = (await storedSchedule()).filter(([id]) => id.startsWith('corte-'));
  assert.ok([0, 2000].includes(imported.length), `${imported.length} of 2000 events were stored`);
  assert.equal(imported.length, 2000);
  await page.frameReady();
});
