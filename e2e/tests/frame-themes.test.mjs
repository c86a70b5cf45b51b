// Every colour token resolves to its value in each of the eight themes, and a
// stored theme shows from the start, on the error page too.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { By, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';

let app;
launchForFile(async (launched) => {
  ({ app } = launched);
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), 10000);
});

const THEMES = ['light', 'dark', 'nord', 'latte', 'retrowave', 'forest', 'dracula', 'sakura'];
// Lightness (0-1), chroma, hue per theme; null: the light value shows.
const SOLIDS = {
  'base-100': ['1 0 0', '.2533 .016 252.42', '.29 .02 260', '.96 .015 60', '.18 .04 280', '.22 .02 150', '.23 .03 272', '.97 .01 350'],
  'base-200': ['.9851 0 0', '.2326 .014 253.1', '.25 .02 260', '.93 .02 60', '.22 .04 280', '.26 .02 150', '.28 .03 272', '.94 .02 350'],
  'base-300': ['.9842 .0034 247.86', '.2115 .012 254.09', '.21 .02 260', '.88 .03 60', '.26 .04 280', '.30 .02 150', '.33 .03 272', '.90 .03 350'],
  'base-400': ['.869 .0198 252.89', '.14 .005 285.823', '.36 .02 260', '.80 .04 60', '.32 .06 280', '.36 .03 150', '.40 .04 272', '.85 .04 350'],
  content: ['.2784 .0335 257.67', '.855 .005 285.823', '.94 .01 260', '.28 .02 60', '.95 .02 280', '.92 .03 120', '.95 .01 272', '.35 .05 350'],
  success: ['.723 .219 149.579', '.723 .219 149.579', '.78 .12 150', '.62 .15 145', null, null, null, null],
  warning: ['.769 .188 70.08', '.769 .188 70.08', '.82 .16 90', '.70 .16 75', null, null, null, null],
  error: ['.637 .237 25.331', '.637 .237 25.331', '.60 .18 30', '.55 .18 25', null, null, null, null],
  primary: ['.5854 .2041 277.12', '.5854 .2041 277.12', '.75 .06 220', '.52 .12 50', '.72 .2 250', '.72 .11 150', '.78 .13 285', '.75 .12 350'],
  schedule: ['.6231 .188 259.81', '.6231 .188 259.81', '.70 .07 235', '.58 .1 145', '.75 .18 200', '.65 .08 180', '.88 .1 200', '.70 .1 300'],
  grades: ['.7227 .192 149.58', '.7227 .192 149.58', '.78 .12 150', '.65 .14 85', '.85 .2 120', '.82 .14 85', '.85 .18 145', '.80 .11 150'],
  calendar: ['.6268 .2325 303.9', '.6268 .2325 303.9', '.68 .1 300', '.50 .13 15', '.65 .22 300', '.60 .12 35', '.80 .15 350', '.65 .15 15'],
  classes: ['.7049 .1867 47.6', '.7049 .1867 47.6', '.72 .14 55', '.48 .08 45', '.75 .2 20', '.55 .08 120', '.82 .16 70', '.72 .1 50'],
  config: ['.5544 .0407 257.42', '.5544 .0407 257.42', '.55 .06 240', '.45 .03 250', '.50 .1 280', '.45 .04 160', '.65 .05 272', '.55 .03 350'],
  todos: ['.80 .17 95', '.80 .17 95', '.80 .13 78', '.70 .09 210', '.85 .18 90', '.78 .13 60', '.85 .15 95', '.78 .11 85'],
};
const STATES = ['success', 'warning', 'error'];

/** Expected [L, C, H, alpha] of every token under one theme. */
function expected(theme) {
  const column = THEMES.indexOf(theme);
  const tokens = {};
  for (const [name, values] of Object.entries(SOLIDS)) {
    const own = values[column];
    const [l, c, h] = (own ?? values[0]).split(' ').map(Number);
    if (name.startsWith('base') || name === 'content') {
      tokens[`--color-${name}`] = [l, c, h, 1];
      continue;
    }
    const soft = own !== null && (theme === 'nord' || theme === 'latte') && !STATES.includes(name);
    const alphas = soft ? [1, 0.65, 0.33, 0.15] : [1, 0.6549, 0.3275, 0.1638];
    alphas.forEach((alpha, i) => (tokens[`--color-${name}-${100 * (i + 1)}`] = [l, c, h, alpha]));
  }
  return tokens;
}

/** Swaps the root class as the theme switch does and reads each token's resolved colour. */
function resolvedColours(theme, names) {
  return app.driver.executeScript(
    `const [theme, names, all] = arguments;
     const root = document.documentElement;
     for (const t of all) root.classList.remove(t);
     root.classList.add(theme);
     const probe = document.createElement('span');
     document.body.append(probe);
     const out = {};
     for (const name of names) {
       probe.style.color = 'var(' + name + ')';
       out[name] = getComputedStyle(probe).color;
     }
     probe.remove();
     return out;`,
    theme,
    names,
    THEMES.filter((t) => t !== 'light'),
  );
}

/** Names of the colour tokens that the page's style rules for the root element define under `theme`. */
function definedTokenNames(theme) {
  return app.driver.executeScript(
    `const [theme] = arguments;
     const names = new Set();
     for (const sheet of document.styleSheets) {
       for (const rule of sheet.cssRules) {
         if (!(rule instanceof CSSStyleRule)) continue;
         if (rule.selectorText !== ':root' && rule.selectorText !== ':root.' + theme) continue;
         for (const name of rule.style) if (name.startsWith('--color-')) names.add(name);
       }
     }
     return [...names].sort();`,
    theme,
  );
}

function parseOklch(text) {
  const match = /^oklch\(([\d.]+) ([\d.]+) ([\d.]+)(?: \/ ([\d.]+))?\)$/.exec(text);
  assert.ok(match, `not an oklch colour: ${text}`);
  return [Number(match[1]), Number(match[2]), Number(match[3]), match[4] === undefined ? 1 : Number(match[4])];
}

for (const theme of THEMES) {
  test(`${theme}: all 45 colour tokens resolve to their values`, async () => {
    const want = expected(theme);
    const got = await resolvedColours(theme, Object.keys(want));
    // The page defines these tokens and no others.
    assert.deepEqual(await definedTokenNames(theme), Object.keys(want).sort());
    for (const [name, value] of Object.entries(want)) {
      const actual = parseOklch(got[name]);
      actual.forEach((component, i) =>
        assert.ok(Math.abs(component - value[i]) < 1e-4, `${theme} ${name}: ${got[name]} instead of ${value.join(' ')}`),
      );
    }
  });
}

test('a stored theme shows from the start and on the error page', async () => {
  const { value: rid } = await app.invoke('plugin:store|load', { path: 'zelbora.json', options: { autoSave: 100 } });
  const [stored] = (await app.invoke('plugin:store|get', { rid, key: 'PRE' })).value;
  await app.invoke('plugin:store|set', { rid, key: 'PRE', value: { ...stored, theme: 'nord' } });
  await app.driver.wait(async () => (await app.readStoreFile('zelbora.json'))?.PRE?.theme === 'nord', 10000);
  await app.restart();
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), 10000);
  assert.equal(await app.driver.executeScript('return document.documentElement.className'), 'nord');
  await app.driver.get('app://localhost/no-hay-tal-seccion/');
  await app.driver.wait(until.elementLocated(By.xpath('//h1[.="Pagina no encontrada"]')), 10000);
  assert.equal(await app.driver.executeScript('return document.documentElement.className'), 'nord');
});
