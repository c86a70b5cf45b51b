// The settings page on the real program: theme choice, clearing local data and the hidden store inspector.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { launchForFile, programVersion } from '../lib/app.mjs';
import { pageOf } from '../lib/page.mjs';

const WAIT = 10000;
let app;
launchForFile((launched) => ({ app } = launched));

const byText = (text) => By.xpath(`//*[normalize-space(.)=${JSON.stringify(text)}]`);

async function openSettings() {
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), WAIT, 'the frame did not appear');
  await app.driver.manage().window().setRect({ width: 1200, height: 800 });
  const entry = await app.driver.wait(until.elementLocated(By.css('nav.sidebar .footer button')), WAIT);
  await entry.click();
  await app.driver.wait(until.elementLocated(By.css('#apariencia')), WAIT, 'the settings page did not show');
  // The account card changes height once the session lookup answers, moving the cards below it.
  await pageOf(app).waitFor(async () => (await app.driver.findElements(By.css('#cuenta .placeholder'))).length === 0, 'the account card kept loading');
  // The page slides in; a tap during the slide may land beside the moving button.
  await pageOf(app).transitionsDone();
}

async function storeFile(check = () => true) {
  let contents = null;
  await app.driver.wait(async () => (contents = await app.readStoreFile('zelbora.json')) !== null && check(contents), WAIT, 'store file not as expected');
  return contents;
}

test('"Nord" sets the theme class and the stored preference, kept after a restart', async () => {
  await openSettings();
  await (await app.driver.findElement(By.xpath('//button[normalize-space(.)="Nord"]'))).click();
  await app.driver.wait(async () => (await app.driver.executeScript(() => document.documentElement.className)).includes('nord'), WAIT);
  await storeFile((c) => c.PRE?.theme === 'nord');
  await app.restart();
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), WAIT);
  await app.driver.wait(async () => (await app.driver.executeScript(() => document.documentElement.className)).includes('nord'), WAIT, 'the theme was not kept');
});

test('seven quick taps on the version show the store inspector with sizes', async () => {
  await mkdir(join(app.dataDir, 'carpeta'), { recursive: true });
  await writeFile(join(app.dataDir, 'muestra.bin'), Buffer.alloc(1536));
  await openSettings();
  const version = await app.driver.findElement(byText(`v${programVersion} • Open Source`));
  for (let i = 0; i < 6; i++) await version.click();
  assert.equal((await app.driver.findElements(byText('Store Inspector'))).length, 0);
  await version.click();
  await app.driver.wait(until.elementLocated(byText('Store Inspector')), WAIT);
  const row = (name) => By.xpath(`//li[.//code[normalize-space(.)=${JSON.stringify(name)}]]`);
  const textOfRow = async (name) => app.driver.executeScript((el) => el.textContent.replace(/\s+/g, ' ').trim(), await app.driver.wait(until.elementLocated(row(name)), WAIT));
  assert.equal(await textOfRow('muestra.bin'), 'muestra.bin 1.5 KB');
  assert.equal(await textOfRow('carpeta'), 'carpeta dir');
  assert.match(await textOfRow('zelbora.json'), /^zelbora\.json \d+(\.\d)? (B|KB)$/);
});

test('"Limpiar datos" leaves only the registry of a fresh start, the session file and device id untouched', async () => {
  await writeFile(join(app.dataDir, 'zelbora-auth.json'), '{"sb-127-auth-token":"x"}');
  const deviceId = await app.driver.executeScript(() => localStorage.getItem('ZELBORA_V2_DEVICE_ID'));
  await openSettings();
  await (await app.driver.findElement(By.xpath('//button[normalize-space(.)="Limpiar datos"]'))).click();
  await app.driver.wait(until.elementLocated(byText('¿Limpiar datos locales?')), WAIT);
  await pageOf(app).click(By.xpath('//button[normalize-space(.)="Limpiar"]'));
  const contents = await storeFile((c) => !('PRE' in c) && 'SEM' in c);
  assert.deepEqual(Object.keys(contents).sort(), ['ACT', 'SEM']);
  assert.deepEqual(contents.SEM.map(([, s]) => s.name), ['Mis Datos']);
  assert.equal(await app.readStoreFile('zelbora-auth.json').then((c) => c['sb-127-auth-token']), 'x');
  assert.equal(await app.driver.executeScript(() => localStorage.getItem('ZELBORA_V2_DEVICE_ID')), deviceId);
});

test('signed out, the account card offers the three sign-ins and "Eliminar cuenta" is disabled', async () => {
  await openSettings();
  const account = await app.driver.wait(until.elementLocated(By.css('#cuenta')), WAIT);
  await app.driver.wait(until.elementLocated(byText('Respaldo en la nube')), WAIT, 'the signed-out card did not show');
  for (const label of ['Continuar con GitHub', 'Continuar con Google', 'Continuar con Discord']) {
    assert.equal((await account.findElements(By.xpath(`.//button[normalize-space(.)=${JSON.stringify(label)}]`))).length, 1, label);
  }
  const remove = await app.driver.findElement(By.xpath('//button[normalize-space(.)="Eliminar cuenta"]'));
  assert.equal(await remove.isEnabled(), false);
});
