// The data layer over the real store file: what a first start writes, data
// surviving a restart, an unreadable file kept aside in place of being replaced, and a copy
// kept of a file with values of the wrong shape.
import assert from 'node:assert/strict';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { launchForFile } from '../lib/app.mjs';
import { buttonByText, WAIT } from '../lib/page.mjs';

let app;
let page;
launchForFile((launched) => ({ app, page } = launched));

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const frameReady = () => page.frameReady();
const storeContents = () => page.readStore();

test('after the first start the store file holds exactly ACT and SEM', async () => {
  await frameReady();
  const contents = await storeContents();
  assert.deepEqual(Object.keys(contents).sort(), ['ACT', 'SEM']);
  assert.match(contents.ACT, UUID);
  assert.deepEqual(contents.SEM, [[contents.ACT, { name: 'Mis Datos' }]]);
});

test('stored semesters and courses are read back after a restart', async () => {
  await frameReady();
  const { ACT: first } = await storeContents();
  const written = {
    SEM: [
      [first, { name: '2026 Otoño' }],
      ['sem-2', { name: '2026 Primavera' }],
    ],
    ACT: 'sem-2',
    'sem-2_RMS': [['ramo-1', { name: 'Cálculo Integral', color: '#3b82f6' }]],
    'sem-2_TOD': [['todo-1', { text: 'Guía 3', completed: false, ramoId: 'ramo-1', createdAt: '2026-03-01T12:00:00.000Z' }]],
  };
  await page.seedStore(written);
  // The sidebar lists the active semester's courses, so they came back through the data root.
  const courseLabels = () =>
    app.driver.executeScript('return [...document.querySelectorAll("nav.sidebar .course")].map((e) => e.textContent.trim())');
  await app.driver.wait(async () => (await courseLabels()).includes('Cálculo Integral'), WAIT, 'the stored course is not shown');
  const contents = await storeContents();
  assert.deepEqual(contents, written);
});

test('an unreadable store file is kept, not overwritten', async () => {
  const broken = '{"ACT": "sem-2", "SEM": [[';
  await writeFile(join(app.dataDir, 'zelbora.json'), broken);
  await app.restart();
  await frameReady();
  const contents = await storeContents();
  assert.deepEqual(Object.keys(contents).sort(), ['ACT', 'SEM']);
  assert.deepEqual(contents.SEM, [[contents.ACT, { name: 'Mis Datos' }]]);
  const kept = (await readdir(app.dataDir)).filter((name) => name.startsWith('zelbora.json.corrupt-'));
  assert.equal(kept.length, 1);
  assert.equal(await readFile(join(app.dataDir, kept[0]), 'utf8'), broken);
});

// The files kept aside in the data folder.
const keptFiles = async () => (await readdir(app.dataDir)).filter((name) => name.startsWith('zelbora.json.corrupt-')).sort();

test('a file whose values have the wrong shape: a copy is kept, the values read as nothing stored and the user is told once', async () => {
  const before = await keptFiles();
  const misshapen = { ACT: 7, SEM: 5 };
  await app.restart({ storeFile: misshapen });
  await frameReady();
  await app.driver.wait(async () => (await page.dialogTitle()) === 'No se pudieron leer algunos datos', WAIT, 'no notice');
  const kept = (await keptFiles()).filter((name) => !before.includes(name));
  assert.equal(kept.length, 1);
  assert.match(kept[0], /^zelbora\.json\.corrupt-\d{8}T\d{6}Z(-\d+)?$/);
  assert.deepEqual(JSON.parse(await readFile(join(app.dataDir, kept[0]), 'utf8')), misshapen);
  const notice = await app.driver.executeScript('return document.querySelector("[role=dialog]").textContent');
  assert.ok(notice.includes(kept[0]), 'the notice does not name the kept file');
  const contents = await storeContents();
  assert.deepEqual(Object.keys(contents).sort(), ['ACT', 'SEM']);
  assert.deepEqual(contents.SEM, [[contents.ACT, { name: 'Mis Datos' }]]);

  await page.click(buttonByText('Entendido'));
  await page.dialogsGone();
  await app.restart();
  await frameReady();
  // The fresh file reads: no notice, and nothing more kept aside.
  await page.openSection('ramos');
  assert.equal(await page.dialogTitle(), null);
  assert.deepEqual(await keptFiles(), [...before, ...kept].sort());
});
