// The title bar's window buttons and drag region act on the real window.
// Maximising needs a window manager: the harness runs openbox on the test's display.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { dragWindow } from '../lib/pointer.mjs';

let app;
launchForFile(async (launched) => {
  ({ app } = launched);
  // Ready once openbox has taken the program's window under its management.
  const onDisplay = { env: { ...process.env, DISPLAY: app.display } };
  await app.driver.wait(() => {
    try {
      const ids = execFileSync('xdotool', ['search', '--name', '^Zelbora$'], onDisplay).toString().trim().split('\n');
      return ids.some((id) => execFileSync('xprop', ['-id', id, 'WM_STATE'], onDisplay).toString().includes('window state'));
    } catch {
      return false;
    }
  }, 10000, 'the window manager did not take the window');
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), 10000, 'the frame did not appear');
});

const WAIT = 10000;
const windowState = async (cmd) => (await app.invoke(`plugin:window|${cmd}`, { label: 'main' })).value;
const xdotool = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display } });
const hasButton = async (label) =>
  (await app.driver.findElements(By.css(`header.titlebar button[aria-label="${label}"]`))).length === 1;

/**
 * Presses twice at once at the point until the page counts the pair as one double press (its second
 * mousedown has detail 2): on a busy machine the second press can arrive after the double-press time.
 * A retry moves along the title, so its presses do not continue the count of the last ones.
 */
async function doublePress(point) {
  for (let attempt = 0; attempt < 5; attempt++) {
    await app.driver.executeScript(`
      window.__presses = [];
      if (!window.__countsPresses) {
        window.__countsPresses = true;
        addEventListener('mousedown', (e) => window.__presses.push(e.detail), true);
      }`);
    // Each release follows its press at once, so the first press's drag request
    // finds the button up and starts no move: a move grab that the window manager
    // took only after the release would swallow the second press.
    const x = String(point.x + attempt * 20);
    xdotool('mousemove', x, String(point.y), 'mousedown', '1', 'mouseup', '1', 'mousedown', '1', 'mouseup', '1');
    let presses = [];
    await app.driver.wait(async () => (presses = await app.driver.executeScript('return window.__presses')).length >= 2, WAIT, 'the presses did not reach the page');
    if (presses[1] === 2) return;
  }
  throw new Error('the page never counted a double press');
}

/** Clicks a title-bar button with the real pointer. */
async function press(label) {
  const { x, y } = await windowState('outer_position');
  const [left, top] = await app.driver.executeScript(
    `const box = document.querySelector('header.titlebar button[aria-label="' + arguments[0] + '"]').getBoundingClientRect();
     return [box.left + box.width / 2, box.top + box.height / 2];`,
    label,
  );
  xdotool('mousemove', String(Math.round(x + left)), String(Math.round(y + top)));
  xdotool('click', '1');
}

/** Screen position of a point in the title block, `offset` px from its left edge (past the logo). */
async function titlePoint(offset) {
  const { x, y } = await windowState('outer_position');
  const [left, top, height] = await app.driver.executeScript(`
    const box = document.querySelector('header.titlebar .title').getBoundingClientRect();
    return [box.left, box.top, box.height];`);
  return { x: Math.round(x + left + offset), y: Math.round(y + top + height / 2) };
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
  const place = await windowState('outer_position');
  await press('Maximizar');
  await app.driver.wait(() => hasButton('Restaurar'), WAIT, 'the label did not become "Restaurar"');
  assert.equal(await windowState('is_maximized'), true);
  await press('Restaurar');
  await app.driver.wait(() => hasButton('Maximizar'), WAIT, 'the label did not become "Maximizar"');
  assert.equal(await windowState('is_maximized'), false);
  const back = async () => JSON.stringify(await windowState('outer_position')) === JSON.stringify(place);
  await app.driver.wait(back, WAIT, 'the window did not return to its place');
});

test('pressing the title text and moving the mouse moves the window', async () => {
  const before = await windowState('outer_position');
  const start = await titlePoint(60);
  const to = { x: start.x + 120, y: start.y + 70 };
  const moved = async () => JSON.stringify(await windowState('outer_position')) === JSON.stringify({ x: before.x + 120, y: before.y + 70 });
  await dragWindow(app.display, start, to, moved);
  assert.deepEqual(await windowState('outer_position'), { x: before.x + 120, y: before.y + 70 });
});

test('a double press on the title maximises, and the button label follows only its own use', async () => {
  await doublePress(await titlePoint(400));
  await app.driver.wait(async () => (await windowState('is_maximized')) === true, WAIT, 'the window was not maximised');
  assert.equal(await hasButton('Maximizar'), true);
  // Press the maximised window's title where it is now, once the page has its new size.
  await app.driver.wait(async () => (await app.driver.executeScript('return innerWidth')) > 1200, WAIT);
  await app.driver.wait(async () => JSON.stringify(await windowState('outer_position')) === '{"x":0,"y":0}', WAIT);
  // Elsewhere on the title, so these presses do not continue the count of the last two.
  await doublePress(await titlePoint(250));
  await app.driver.wait(async () => (await windowState('is_maximized')) === false, WAIT, 'the window was not restored');
});

test('"Minimizar" minimises the window', async () => {
  await press('Minimizar');
  await app.driver.wait(async () => (await windowState('is_minimized')) === true, WAIT, 'the window was not minimised');
});

test('"Cerrar" closes the window and ends the program', async () => {
  const id = xdotool('search', '--name', '^Zelbora$').toString().trim();
  assert.notEqual(id, '');
  // A minimised window takes no pointer presses: the button is clicked in the page.
  await app.driver
    .executeScript(`document.querySelector('header.titlebar button[aria-label="Cerrar"]').click()`)
    .catch(() => undefined);
  await app.driver.wait(() => {
    try {
      xdotool('search', '--name', '^Zelbora$');
      return false;
    } catch {
      return true; // xdotool fails when no window matches
    }
  }, WAIT, 'the window is still open');
});
