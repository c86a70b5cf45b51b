// The application frame on the real program: boot, navigation on wide and
// narrow windows, the stored sidebar setting and the error page.
import assert from 'node:assert/strict';
import { mkdir, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { elementsOf, WAIT } from '../lib/page.mjs';
import { SECTIONS } from '../lib/sections.mjs';

let app;
let page;
launchForFile((launched) => ({ app, page } = launched));

const { $, $$ } = elementsOf(() => app);
const frameReady = () => page.frameReady();
const textOf = (element) => page.textOf(element);
const waitForPath = (expected) => page.waitForPath(expected);
const path = () => page.path();
const buttonTexts = async (css) => Promise.all((await $$(css)).map(textOf));
const displayed = async (css) => (await $$(css)).length > 0 && (await $(css)).isDisplayed();

test('after the data has loaded the dashboard shows inside the frame', async () => {
  await frameReady();
  assert.equal(await path(), '/');
  assert.equal(await app.driver.getTitle(), 'Zelbora');
  const body = await $('body').getText();
  assert.ok(!body.includes('Cargando...'));
  assert.match(body, /Zelbora\s+v2\.5\.0/);
  const head = await app.driver.executeScript(`return {
    icon: document.querySelector('link[rel="icon"]').getAttribute('href'),
    theme: document.documentElement.className }`);
  assert.ok(head.icon.startsWith('data:image/svg+xml;utf8,<svg '));
  // First start without stored preferences: the default theme.
  assert.equal(head.theme, 'dark');
});

test('the theme colour is taken once, from the loading screen or the stored theme, and stays', async () => {
  await frameReady();
  const meta = () => app.driver.executeScript("return document.getElementById('theme-meta').getAttribute('content')");
  // One frame after the first render it takes the light value of the loading
  // screen or, when the store answered first, the default dark theme's.
  await app.driver.wait(async () => (await meta()) !== '#ffffff', WAIT, 'the theme colour was never taken');
  const taken = await meta();
  assert.ok(['oklch(100% 0 0)', 'oklch(25.33% .016 252.42)'].includes(taken), taken);
  // A later theme change, and the frames after it, leave it.
  await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    document.documentElement.classList.replace('dark', 'nord');
    requestAnimationFrame(() => requestAnimationFrame(done));`);
  assert.equal(await meta(), taken);
  await app.driver.executeScript("document.documentElement.classList.replace('nord', 'dark')");
});

test('the sidebar navigates and marks the current section', async () => {
  await page.resize(1200);
  await $('nav.sidebar').findElement(By.xpath('.//button[normalize-space()="Horarios"]')).click();
  await waitForPath('/horarios/');
  const current = await textOf(await $('nav.sidebar [aria-current="page"]'));
  assert.equal(current, 'Horarios');
  await $('nav.sidebar .footer button').click();
  await waitForPath('/configuracion/');
  assert.equal(await textOf(await $('nav.sidebar [aria-current="page"]')), 'Config');
});

test('after a navigation the section that arrived has the focus, without a ring, and Tab goes on inside it', async () => {
  await page.resize(1200);
  const focus = () =>
    app.driver.executeScript(`const active = document.activeElement;
      return { onSection: active === document.querySelector('main .section'),
               inSection: !!active?.closest('main .section'), outline: getComputedStyle(active).outlineStyle };`);
  await page.openSection('pendientes');
  await app.driver.wait(async () => (await focus()).onSection, WAIT, 'the section did not take the focus');
  await app.driver.actions().sendKeys(Key.TAB).perform();
  assert.equal((await focus()).inSection, true, 'Tab left the section');

  // By keyboard too, where a focused element would show its ring.
  const entry = await $('nav.sidebar [data-section="ramos"]');
  await app.driver.executeScript('arguments[0].focus()', entry);
  await app.driver.actions().sendKeys(Key.ENTER).perform();
  await waitForPath('/ramos/');
  await app.driver.wait(async () => (await focus()).onSection, WAIT, 'the section did not take the focus');
  assert.equal((await focus()).outline, 'none');
});

test('each section slides in once, with the frame: its page runs no entrance of its own', async () => {
  await page.resize(1200);
  // The dashboard last, so that every visit leaves another section.
  for (const { id } of [...SECTIONS.slice(1), SECTIONS[0]]) {
    assert.deepEqual(await page.ownEntrances(id), [], `${id} runs an entrance of its own`);
  }
});

test('a path without its trailing "/" is completed', async () => {
  await app.driver.get('app://localhost/ramos');
  await frameReady();
  await waitForPath('/ramos/');
  assert.equal(await textOf(await $('nav.sidebar [aria-current="page"]')), 'Ramos');
});

test('the sidebar shows from 640 px, the tab bar below', async () => {
  await page.resize(639);
  assert.equal(await displayed('nav.sidebar'), false);
  assert.equal(await displayed('nav.tabbar'), true);
  await page.resize(640);
  assert.equal(await displayed('nav.sidebar'), true);
  assert.equal(await displayed('nav.tabbar'), false);
});

test('at 600 px the tab bar opens the "Más secciones" sheet', async () => {
  await page.resize(600);
  assert.deepEqual(await buttonTexts('nav.tabbar button'), ['Zelbora', 'Horarios', 'Notas', 'Calendario', 'Más']);

  await $('nav.tabbar').findElement(By.xpath('.//button[normalize-space()="Zelbora"]')).click();
  await waitForPath('/');

  const more = () => $('nav.tabbar').findElement(By.xpath('.//button[normalize-space()="Más"]'));
  await (await more()).click();
  const sheet = await app.driver.wait(until.elementLocated(By.css('[aria-label="Más secciones"]')), WAIT);
  assert.match(await sheet.getText(), /Más secciones/);
  assert.deepEqual(await buttonTexts('[aria-label="Más secciones"] .tile'), ['Pendientes', 'Ramos', 'Config']);

  // Escape closes it; a tile navigates and closes it.
  await sheet.sendKeys(Key.ESCAPE);
  await app.driver.wait(async () => (await $$('[aria-label="Más secciones"]')).length === 0, WAIT);
  await (await more()).click();
  await app.driver.wait(until.elementLocated(By.css('[aria-label="Más secciones"]')), WAIT);
  await page.click($('[aria-label="Más secciones"]').findElement(By.xpath('.//button[normalize-space()="Ramos"]')));
  await waitForPath('/ramos/');
  assert.equal((await $$('[aria-label="Más secciones"]')).length, 0);
  // "Más" is drawn active in the colour of the active secondary section.
  const moreLook = () =>
    app.driver.executeScript(`
      const probe = document.createElement('span');
      probe.style.color = 'var(--color-classes-100)';
      document.body.append(probe);
      const expected = getComputedStyle(probe).color;
      probe.remove();
      const tab = [...document.querySelectorAll('nav.tabbar button')].at(-1);
      return { opacity: getComputedStyle(tab).opacity, matches: getComputedStyle(tab).color === expected };`);
  await app.driver.wait(async () => (await moreLook()).opacity === '1', WAIT, '"Más" is not drawn active');
  assert.deepEqual(await moreLook(), { opacity: '1', matches: true });
  await page.resize(1200);
});

test('an unknown path shows the error page without the frame, and "Volver al inicio" leads back', async () => {
  await app.driver.get('app://localhost/carpeta-inventada/');
  const heading = await app.driver.wait(until.elementLocated(By.css('h1')), WAIT);
  await app.driver.wait(until.elementTextIs(heading, 'Pagina no encontrada'), WAIT);
  assert.match(await $('body').getText(), /La pagina que buscas no existe\./);
  // The block enters as a section does; the style names it whether or not it is still playing.
  assert.equal(await app.driver.executeScript(`return getComputedStyle(document.querySelector('h1').parentElement).animationName`), 'enter-rise');
  assert.equal((await $$('header.titlebar')).length, 0);
  assert.equal((await $$('nav')).length, 0);
  await app.driver.findElement(By.linkText('Volver al inicio')).click();
  await waitForPath('/');
  await frameReady();
});

test('a collapsed sidebar stays collapsed after a restart', async () => {
  await page.resize(1200);
  await frameReady();
  await $('nav.sidebar button[aria-label="Colapsar sidebar"]').click();
  await app.driver.wait(until.elementLocated(By.css('nav.sidebar.collapsed')), WAIT);
  await app.driver.wait(
    async () => (await app.readStoreFile('zelbora.json'))?.PRE?.layout?.sidebarCollapsed === true,
    WAIT,
    'the setting was not stored',
  );
  await app.restart();
  await frameReady();
  assert.equal((await $$('nav.sidebar.collapsed')).length, 1);
  assert.equal((await $$('nav.sidebar button[aria-label="Expandir sidebar"]')).length, 1);
  assert.equal(await displayed('nav.sidebar .label'), false);
});

test('a store file that cannot be read gives a message instead of loading forever', async () => {
  const file = join(app.dataDir, 'zelbora.json');
  await rm(file, { force: true });
  await mkdir(file);
  await app.restart();
  await app.driver.wait(async () => (await $('body').getText()).includes('No se pudieron cargar tus datos'), WAIT);
  assert.ok(!(await $('body').getText()).includes('Cargando...'));
  assert.equal((await $$('header.titlebar')).length, 0);
});
