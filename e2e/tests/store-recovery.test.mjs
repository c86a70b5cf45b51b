// Store files whose top-level values the program cannot read as they are: a missing or
// null semester list, lists of a semester the list lacks, an active id that is a number,
// a list of another form and a semester without a name. Each starts in a fresh data
// folder; the program keeps a copy, says so once, and every well-formed record is there,
// data no semester named being under "Semestre recuperado".
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { test } from 'node:test';

import { By } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';
import { buttonByText, pageOf } from '../lib/page.mjs';

const course = (name, color = '#3b82f6') => ({ name, color });
const todo = (text) => ({ text, completed: false, createdAt: '2026-03-01T12:00:00.000Z' });

// [case, stored file, the registry after the start as [id, name, its courses' names], the active id]
const CASES = [
  [
    'no semester list',
    { ACT: 'a', a_RMS: [['c1', course('Cálculo')], ['c2', course('Física', '#ef4444')]], a_TOD: [['t1', todo('Guía 1')]] },
    [['a', 'Semestre recuperado', ['Cálculo', 'Física']]],
    'a',
  ],
  [
    'a null semester list',
    { ACT: '', SEM: null, a_RMS: [['c1', course('Cálculo')]], b_RMS: [['c2', course('Física')]] },
    [
      ['a', 'Semestre recuperado', ['Cálculo']],
      ['b', 'Semestre recuperado 2', ['Física']],
    ],
    'a',
  ],
  [
    'lists of a semester the semester list lacks',
    { ACT: 'a', SEM: [['a', { name: '2026-1' }]], a_RMS: [['c1', course('Cálculo')]], z_RMS: [['c3', course('Química')]] },
    [
      ['a', '2026-1', ['Cálculo']],
      ['z', 'Semestre recuperado', ['Química']],
    ],
    'a',
  ],
  [
    'an active id that is a number',
    { ACT: 7, SEM: [['a', { name: '2026-1' }], ['b', { name: '2026-2' }]], a_RMS: [['c1', course('Cálculo')]], b_RMS: [['c2', course('Física')]] },
    [
      ['a', '2026-1', ['Cálculo']],
      ['b', '2026-2', ['Física']],
    ],
    'a',
  ],
  [
    'one list of another form',
    { ACT: 'a', SEM: [['a', { name: '2026-1' }]], a_RMS: [['c1', course('Cálculo')]], a_TOD: { t1: todo('Guía 1') } },
    [['a', '2026-1', ['Cálculo']]],
    'a',
  ],
  [
    'a semester without a name',
    { ACT: 'b', SEM: [['a', {}], ['b', { name: '2026-2' }]], a_RMS: [['c1', course('Cálculo')]], b_RMS: [['c2', course('Física')]] },
    [
      ['a', 'Semestre recuperado', ['Cálculo']],
      ['b', '2026-2', ['Física']],
    ],
    'b',
  ],
];

const keptFiles = async (app) => (await readdir(app.dataDir)).filter((name) => name.startsWith('zelbora.json.corrupt-'));

for (const [name, stored, registry, active] of CASES) {
  test(`a store file with ${name}: every well-formed record is shown and the user is told`, async () => {
    const app = await launch();
    try {
      const page = pageOf(app);
      await page.frameReady();
      await app.restart({ storeFile: stored });
      await page.frameReady();

      await page.waitFor(async () => (await page.dialogTitle()) === 'No se pudieron leer algunos datos', 'no notice');
      const kept = await keptFiles(app);
      assert.equal(kept.length, 1);
      assert.deepEqual(await app.readStoreFile(kept[0]), stored);
      const notice = await app.driver.executeScript('return document.querySelector("[role=dialog]").textContent');
      assert.ok(notice.includes(kept[0]), 'the notice does not name the kept copy');
      const recovered = registry.map(([, semester]) => semester).filter((semester) => semester.startsWith('Semestre recuperado'));
      for (const semester of recovered) assert.ok(notice.includes(`«${semester}»`), `the notice does not name ${semester}`);
      await page.click(buttonByText('Entendido'));
      await page.dialogsGone();

      const contents = await page.readStore((file) => file.ACT === active);
      assert.deepEqual(
        contents.SEM,
        registry.map(([id, semester]) => [id, { name: semester }]),
      );
      // Every well-formed list stays as it was stored.
      for (const [key, list] of Object.entries(stored)) {
        if (/_(RMS|SCH|ESC|TOD)$/.test(key) && Array.isArray(list)) assert.deepEqual(contents[key], list, key);
      }
      // Each semester, once selected, shows its courses in the sidebar.
      const courses = () =>
        app.driver.executeScript('return [...document.querySelectorAll("nav.sidebar .course")].map((e) => e.textContent.trim())');
      await page.openSection('ramos');
      for (const [id, , names] of [...registry].sort(([a], [b]) => (a === active ? -1 : b === active ? 1 : 0))) {
        if (id !== active) await page.click(By.css(`#semesters [data-semester="${id}"] .ring`));
        await page.waitFor(async () => JSON.stringify(await courses()) === JSON.stringify(names), `the courses of ${id} are not shown`);
      }

      // The next start has nothing to mend: no notice and no second copy.
      await app.restart();
      await page.frameReady();
      await page.openSection('ramos');
      assert.equal(await page.dialogTitle(), null);
      assert.equal((await keptFiles(app)).length, 1);
    } finally {
      await app.quit();
    }
  });
}
