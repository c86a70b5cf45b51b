// The title bar's window commands act on the real window.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForFile } from '../lib/app.mjs';
import { dragWindow, xdotool } from '../lib/pointer.mjs';

let app;
launchForFile((launched) => ({ app } = launched));

async function waitFor(cmd, expected) {
  await app.driver.wait(async () => (await app.invoke(cmd)).value === expected, 5000, `${cmd} never became ${expected}`);
}

test('toggle_maximize maximises and restores the window', async () => {
  assert.deepEqual(await app.invoke('plugin:window|is_maximized', { label: 'main' }), { value: false });
  assert.deepEqual(await app.invoke('plugin:window|toggle_maximize', { label: 'main' }), { value: null });
  await waitFor('plugin:window|is_maximized', true);
  await app.invoke('plugin:window|toggle_maximize', { label: 'main' });
  await waitFor('plugin:window|is_maximized', false);
});

// A drag region 300 px wide at 200, 200 in the page, with a button at its left end.
async function addTestBar() {
  await app.driver.executeScript(`
    if (document.getElementById('test-bar')) return;
    const bar = document.createElement('div');
    bar.id = 'test-bar';
    bar.setAttribute('data-zelbora-drag-region', '');
    bar.style.cssText = 'position:fixed;top:200px;left:200px;width:300px;height:40px;z-index:99999;background:#888';
    const button = document.createElement('button');
    button.id = 'test-button';
    button.textContent = 'x';
    bar.appendChild(button);
    document.body.appendChild(bar);`);
  return app.driver.findElement({ id: 'test-bar' });
}

test('a double press on a drag region maximises, one on a button inside it does not', async () => {
  const bar = await addTestBar();
  // Each double press lands on its own spot, far beyond the double-click distance, so none of
  // them counts on from the one before as a third and fourth click.
  const actions = () => app.driver.actions({ async: true });
  await actions().doubleClick(await app.driver.findElement({ id: 'test-button' })).perform();
  assert.deepEqual(await app.invoke('plugin:window|is_maximized'), { value: false });
  await actions().move({ origin: bar, x: 100, y: 0 }).doubleClick().perform();
  await waitFor('plugin:window|is_maximized', true);
  await actions().move({ origin: bar, x: -100, y: 0 }).doubleClick().perform();
  await waitFor('plugin:window|is_maximized', false);
});

test('pressing a drag region with the real mouse and moving it moves the window', async () => {
  await addTestBar();
  const window = (await xdotool(app.display, 'search', '--onlyvisible', '--name', '^Zelbora$')).trim().split('\n')[0];
  const position = async () => {
    const [, x, y] = /Position: (-?\d+),(-?\d+)/.exec(await xdotool(app.display, 'getwindowgeometry', window));
    return { x: Number(x), y: Number(y) };
  };
  const before = await position();
  // Press the test bar's right half.
  const from = { x: before.x + 450, y: before.y + 220 };
  const moved = async () => (await position()).x === before.x + 80;
  await dragWindow(app.display, from, { x: from.x + 80, y: from.y + 60 }, moved, 5000);
  assert.deepEqual(await position(), { x: before.x + 80, y: before.y + 60 });
});

test('commands naming another window fail', async () => {
  assert.deepEqual(await app.invoke('plugin:window|is_maximized', { label: 'other' }), { error: 'window not found' });
});

test('minimize minimises the window', async () => {
  assert.deepEqual(await app.invoke('plugin:window|is_minimized'), { value: false });
  assert.deepEqual(await app.invoke('plugin:window|minimize', { label: 'main' }), { value: null });
  await waitFor('plugin:window|is_minimized', true);
});
