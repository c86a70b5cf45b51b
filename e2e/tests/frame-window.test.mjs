// The title bar's window buttons and drag region act on the real window.
// Maximising needs a window manager: openbox runs on the test's display.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { after, before, test } from 'node:test';

import { By } from 'selenium-webdriver';

import { launch } from '../lib/app.mjs';

let app;
let windowManager;
before(async () => {
  app = await launch();
  windowManager = spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: app.display }, stdio: 'ignore' });
  await app.driver.wait(async () => {
    try {
      execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: { ...process.env, DISPLAY: app.display }, stdio: 'pipe' });
      return execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: { ...process.env, DISPLAY: app.display } })
        .toString()
        .includes('window id');
    } catch {
      return false;
    }
  }, 10000, 'the window manager did not start');
});
after(async () => {
  windowManager?.kill();
  await app?.quit();
});

const WAIT = 10000;
const windowState = async (cmd) => (await app.invoke(`plugin:window|${cmd}`, { label: 'main' })).value;
const xdotool = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display } });
const button = (label) => app.driver.findElement(By.css(`header.titlebar button[aria-label="${label}"]`));

/** Screen position of a point inside the title text, away from the logo. */
async function titlePoint() {
  const { x, y } = await windowState('outer_position');
  const [left, top, height] = await app.driver.executeScript(`
    const box = document.querySelector('header.titlebar .title').getBoundingClientRect();
    return [box.left, box.top, box.height];`);
  return { x: Math.round(x + left + 60), y: Math.round(y + top + height / 2) };
}

test('the title bar shows the product, the version and the three buttons', async () => {
  const labels = await app.driver.executeScript(
    `return [...document.querySelectorAll('header.titlebar button')].map((b) => b.getAttribute('aria-label'))`,
  );
  assert.deepEqual(labels, ['Minimizar', 'Maximizar', 'Cerrar']);
  const marks = await app.driver.executeScript(`return {
    bar: document.querySelector('header.titlebar').getAttribute('data-zelbora-drag-region'),
    title: document.querySelector('header.titlebar .title').getAttribute('data-zelbora-drag-region'),
    buttons: [...document.querySelectorAll('header.titlebar button')].map((b) => b.getAttribute('data-zelbora-drag-region')) }`);
  assert.deepEqual(marks, { bar: '', title: '', buttons: ['false', 'false', 'false'] });
});

test('"Maximizar" maximises the window and then reads "Restaurar", which restores it', async () => {
  await (await button('Maximizar')).click();
  await app.driver.wait(async () => (await app.driver.findElements(By.css('button[aria-label="Restaurar"]'))).length === 1, WAIT);
  assert.equal(await windowState('is_maximized'), true);
  await (await button('Restaurar')).click();
  await app.driver.wait(async () => (await app.driver.findElements(By.css('button[aria-label="Maximizar"]'))).length === 1, WAIT);
  assert.equal(await windowState('is_maximized'), false);
});

test('pressing the title text and moving the mouse moves the window', async () => {
  const before = await windowState('outer_position');
  const start = await titlePoint();
  xdotool('mousemove', String(start.x), String(start.y));
  xdotool('mousedown', '1');
  xdotool('mousemove', String(start.x + 60), String(start.y + 30));
  xdotool('mousemove', String(start.x + 120), String(start.y + 70));
  await app.driver.wait(async () => (await windowState('outer_position')).x === before.x + 120, WAIT, 'the window did not move');
  xdotool('mouseup', '1');
  assert.deepEqual(await windowState('outer_position'), { x: before.x + 120, y: before.y + 70 });
});

test('a double press on the title maximises, and the button label follows only its own use', async () => {
  const point = await titlePoint();
  xdotool('mousemove', String(point.x), String(point.y));
  xdotool('click', '--repeat', '2', '--delay', '80', '1');
  await app.driver.wait(async () => (await windowState('is_maximized')) === true, WAIT, 'the window was not maximised');
  assert.equal((await app.driver.findElements(By.css('button[aria-label="Maximizar"]'))).length, 1);
  xdotool('click', '--repeat', '2', '--delay', '80', '1');
  await app.driver.wait(async () => (await windowState('is_maximized')) === false, WAIT, 'the window was not restored');
});

test('"Minimizar" minimises the window', async () => {
  await (await button('Minimizar')).click();
  await app.driver.wait(async () => (await windowState('is_minimized')) === true, WAIT, 'the window was not minimised');
});

test('"Cerrar" closes the window and ends the program', async () => {
  const id = xdotool('search', '--name', '^Zelbora$').toString().trim();
  assert.notEqual(id, '');
  await app.driver.executeScript(`document.querySelector('header.titlebar button[aria-label="Cerrar"]').click()`);
  await app.driver.wait(() => {
    try {
      xdotool('search', '--name', '^Zelbora$');
      return false;
    } catch {
      return true; // xdotool fails when no window matches
    }
  }, WAIT, 'the window is still open');
});
