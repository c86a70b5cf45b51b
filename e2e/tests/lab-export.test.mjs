// A scenario leaving the program: "Probar en Lab" opens the lab site with the scenario in its
// address through the system opener, and "Copiar Contexto IA" shows its copied state.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';
import { pageOf, WAIT } from '../lib/page.mjs';
import { installStandInOpener } from '../lib/stand-in-opener.mjs';

let app;
let page;
let opener;
before(async () => {
  opener = await installStandInOpener();
  app = await launch();
  page = pageOf(app);
  await page.frameReady();
});
after(async () => {
  await app?.quit();
  await opener?.remove();
});

const SCENARIO = {
  ramoId: 'ramo-1',
  name: 'Cálculo — Certámenes',
  scriptRaw: 'dominio C1, C2 [1, 7]\nAprobación: prom(C1, C2) >= 4',
  variableEntries: { C1: 5.5, C2: null, Borrada: 3 },
  renderTypes: ['domain', 'constraint'],
  lastResult: null,
  lastStrategy: 'punto_medio',
  lastHash: '',
};

async function openScenario(id) {
  const { ACT } = await page.readStore();
  const { SEM } = await page.readStore();
  await page.seedStore({ ACT, SEM, [`${ACT}_RMS`]: [['ramo-1', { name: 'Cálculo', color: '#3b82f6' }]], [`${ACT}_ESC`]: [[id, SCENARIO]] });
  await page.openSection('notas');
  await page.click(By.xpath(`//*[normalize-space(.)=${JSON.stringify(SCENARIO.name)}]`));
  await app.driver.wait(until.elementLocated(By.css('.equation-card')), WAIT, 'the detail did not open');
}

test('"Probar en Lab" opens the lab address with the scenario, and the window stays', async () => {
  await openScenario('esc 1');
  const before = await page.path();
  await page.click(By.xpath('//button[normalize-space(.)="Probar en Lab"]'));
  let opened = [];
  await app.driver.wait(async () => (opened = await opener.opened()).length === 1, WAIT, 'nothing was opened');
  const [address] = opened;
  assert.ok(address.startsWith('https://lab.zelbora.app?share='), address);
  const share = address.slice('https://lab.zelbora.app?share='.length);
  assert.match(share, /^[A-Za-z0-9_-]+$/);
  const payload = JSON.parse(Buffer.from(share, 'base64url').toString('utf8'));
  assert.deepEqual(Object.keys(payload), ['id', 'name', 'scriptRaw', 'variables', 'modo', 'activeStatementRaw', 'date']);
  assert.deepEqual(
    { ...payload, date: undefined },
    { id: 'esc 1', name: SCENARIO.name, scriptRaw: SCENARIO.scriptRaw, variables: { C1: 5.5, Borrada: 3 }, modo: 'script', activeStatementRaw: '', date: undefined }
  );
  assert.match(payload.date, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  assert.equal(await page.path(), before);
});

test('"Copiar Contexto IA" reads "Copiado", then returns', async () => {
  await openScenario('esc 2');
  await page.click(By.css('.equation-card'));
  const copy = By.xpath('//button[normalize-space(.)="Copiar Contexto IA"]');
  await page.click(copy);
  await app.driver.wait(until.elementLocated(By.xpath('//button[normalize-space(.)="Copiado"]')), WAIT, 'no copied state');
  await app.driver.wait(until.elementLocated(copy), WAIT, 'the button did not return');
});
