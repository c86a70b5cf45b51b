// The developer tools: switched off in the shipped program, where their address leads home and
// nothing offers them; on in the end-to-end test program, whose export writes a real file.
import assert from 'node:assert/strict';
import { readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { By } from 'selenium-webdriver';

import { launch, testModeProgramPath } from '../lib/app.mjs';
import { buttonByText, pageOf } from '../lib/page.mjs';

describe('the shipped program', () => {
  let app;
  let page;
  before(async () => {
    app = await launch();
    page = pageOf(app);
    await page.frameReady();
  });
  after(async () => {
    await app?.quit();
  });

  test('"/dev-tools/" lands on "/" with no panel and no entry', async () => {
    await page.openSection('horarios');
    await app.driver.executeScript(`const link = document.createElement('a'); link.href = '/dev-tools/'; document.body.append(link); link.click(); link.remove();`);
    await page.waitForPath('/');
    await page.frameReady();
    const text = await app.driver.executeScript('return document.body.textContent');
    assert.equal(text.includes('Viaje en el Tiempo'), false);
    assert.equal((await app.driver.findElements(By.css('[data-section="dev-tools"]'))).length, 0);
  });
});

describe('the test program, with the developer tools on', () => {
  const KEY = 'e2e_export';
  const STORED = '{"ramos":[{"name":"Cálculo"}],"n":1}';
  let app;
  let page;
  before(async () => {
    app = await launch({ program: testModeProgramPath });
    page = pageOf(app);
    await page.frameReady();
    await app.driver.executeScript('localStorage.setItem(arguments[0], arguments[1])', KEY, STORED);
    await page.openSection('dev-tools');
    const key = await page.waitFor(() => app.driver.findElement(By.css('input[placeholder="Ej: db_storage"]')));
    await key.clear();
    await key.sendKeys(KEY);
  });
  after(async () => {
    await app?.quit();
  });

  const statusText = () =>
    app.driver.executeScript('return document.querySelector("[role=status]")?.textContent.trim() ?? ""');
  const statusMatches = async (pattern) => {
    await page.waitFor(async () => pattern.test(await statusText()), `the panel did not report ${pattern}`).catch(async (error) => {
      error.message += `; it shows "${await statusText()}"`;
      throw error;
    });
  };
  const statusGone = () => page.waitFor(async () =>
    (await app.driver.findElements(By.css('[role="status"]'))).length === 0, 'the message stayed');
  const exported = async () => (await readdir(app.downloadDir)).filter((name) => name.startsWith(KEY)).sort();

  test('"Exportar JSON" reports the error when the file cannot be written', async () => {
    // A file where the download folder should be: the folder cannot be made.
    await writeFile(app.downloadDir, 'no es una carpeta');
    try {
      await page.click(buttonByText('Exportar JSON'));
      await statusMatches(/^Error: No se pudo guardar el archivo \(.+\)$/);
    } finally {
      await rm(app.downloadDir);
    }
  });

  test('"Exportar JSON" writes the key into the download folder, then says so, and never overwrites', async () => {
    await page.click(buttonByText('Exportar JSON'));
    await statusMatches(/^Archivo exportado con éxito$/);
    const [name] = await exported();
    assert.match(name, new RegExp(`^${KEY}_\\d{4}-\\d{2}-\\d{2}\\.json$`));
    assert.equal(await readFile(join(app.downloadDir, name), 'utf8'), STORED);

    await statusGone();
    await page.click(buttonByText('Exportar JSON'));
    await statusMatches(/^Archivo exportado con éxito$/);
    const names = await exported();
    assert.equal(names.length, 2, names.join(', '));
    const second = names.find((n) => n !== name);
    assert.equal(second, name.replace(/\.json$/, ' (1).json'));
    assert.equal(await readFile(join(app.downloadDir, second), 'utf8'), STORED);
  });

  test('the page slides in only with the frame, running no entrance of its own', async () => {
    await page.openSection('zelbora');
    assert.deepEqual(await page.ownEntrances('dev-tools'), []);
  });
});
