// The scenarios page on the real program: rules typed by hand, solving through the worker,
// the stored results and the overview over seeded scenarios.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { By, Key, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { elementsOf } from '../lib/page.mjs';

const WAIT = 20000;
const solverCli = fileURLToPath(new URL('../../out/solver/solver_cli', import.meta.url));
const chunksDir = fileURLToPath(new URL('../../frontend/build/_app/immutable/chunks/', import.meta.url));
// The formula renderer's chunk carries a content hash only: find it by what it holds.
const katexChunk = readdirSync(chunksDir).find((name) => readFileSync(join(chunksDir, name), 'utf8').includes('renderToString'));

const RULES = [
  'dominio C1, C2, Ex [1, 7]',
  'NF = prom(C1, C2) * 0.6 + Ex * 0.4',
  'Aprobación: NF >= 4',
  'Mínimo certámenes: cada(C1, C2) >= 3',
];

let app;
let page;
launchForFile((launched) => ({ app, page } = launched));

const { $, $$ } = elementsOf(() => app);

async function waitText(css, text, message = `${css} never read ${JSON.stringify(text)}`) {
  await app.driver.wait(
    async () => {
      const elements = await $$(css);
      for (const element of elements) if ((await element.getText()).includes(text)) return true;
      return false;
    },
    WAIT,
    message,
  );
}

async function waitPlaceholder(name, text) {
  await app.driver.wait(
    async () => (await $$(`#grade-${name}`)).length === 1 && (await $(`#grade-${name}`).getAttribute('placeholder')) === text,
    WAIT,
    `grade-${name} never showed the placeholder ${text}`,
  );
}

const buttonBy = (text) => By.xpath(`//button[normalize-space(.)=${JSON.stringify(text)} or @aria-label=${JSON.stringify(text)}]`);

async function buttonNamed(text) {
  return app.driver.wait(until.elementLocated(buttonBy(text)), WAIT, `no button ${text}`);
}

// A button in a dialog or drawer still sliding in takes no click: the shared click waits for it.
const click = (text) => page.click(buttonBy(text));

async function enterGrade(name, value) {
  const field = await $(`#grade-${name}`);
  await field.clear();
  await field.sendKeys(String(value), Key.TAB);
}

// Read from the document: the driver's visible-text rule leaves out text cut with an ellipsis.
function slackRows() {
  return app.driver.executeScript(
    `return [...document.querySelectorAll('.slack-row')].map((row) => [...row.children].map((cell) => cell.textContent.trim()).join(' '))`,
  );
}

/** Installs, in the running page, a count of the requests posted to every solver worker made from now on. */
async function countPosts() {
  await app.driver.executeScript(`
    window.__posts = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      postMessage(message) {
        window.__posts.push(message);
        super.postMessage(message);
      }
    };`);
}

const posts = () => app.driver.executeScript('return window.__posts');

/** Client-side navigation, so that the page's globals (the wrapped Worker) stay; waits until it arrived. */
async function navigate(href) {
  await page.routerReady();
  await app.driver.executeScript(
    `const link = document.createElement('a');
     link.href = arguments[0];
     document.body.append(link);
     link.click();
     link.remove();`,
    href,
  );
  await app.driver.wait(
    async () => (await app.driver.executeScript('return location.pathname + location.hash')) === href,
    WAIT,
    `the page did not arrive at ${href}`,
  );
}

async function frameReady() {
  await app.driver.wait(until.elementLocated(By.css('header.titlebar')), WAIT, 'the frame did not appear');
}

async function storeFile() {
  let contents = null;
  await app.driver.wait(async () => (contents = await app.readStoreFile('zelbora.json'))?.ACT, WAIT, 'no store file');
  return contents;
}

function scenarioHash(script, strategy) {
  const text = `${script}::strategy::${strategy}`;
  let h = 0;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
  return h.toString(36);
}

function solverTextOf(stored) {
  const lines = Object.entries(stored.variableEntries)
    .filter(([, value]) => value !== null)
    .map(([name, value]) => `${name} = ${value}`);
  return lines.length ? `${stored.scriptRaw}\n${lines.join('\n')}` : stored.scriptRaw;
}

function solveWithCli(text, strategy) {
  const dir = mkdtempSync(join(tmpdir(), 'zelbora-notas-'));
  writeFileSync(join(dir, 'rules.txt'), text);
  const out = execFileSync(solverCli, [join(dir, 'rules.txt'), '--strategy', strategy], { encoding: 'utf8' });
  // The tool writes not-a-number as the text "NaN"; the store file holds null for it.
  return JSON.parse(out, (key, value) => (value === 'NaN' ? null : value));
}

/** The stored result equals the native solver's answer on the same solver text, and its hash names that text. */
async function assertStoredMatchesSolver(id, expected) {
  await app.driver.wait(
    async () => {
      const contents = await app.readStoreFile('zelbora.json');
      const pair = contents?.[`${contents.ACT}_ESC`]?.find(([key]) => key === id);
      return pair && pair[1].lastResult && pair[1].lastHash === scenarioHash(solverTextOf(pair[1]), pair[1].lastStrategy) && expected(pair[1]);
    },
    WAIT,
    'the scenario was not stored with its result and hash',
  );
  const contents = await storeFile();
  const [, stored] = contents[`${contents.ACT}_ESC`].find(([key]) => key === id);
  const cli = solveWithCli(solverTextOf(stored), stored.lastStrategy);
  assert.ok(Array.isArray(stored.lastResult.plan), 'the plan is stored as pairs');
  // The store file writes keys sorted.
  assert.deepEqual(Object.keys(stored.lastResult).sort(), ['constraint_violations', 'feasible', 'libertad', 'plan', 'probability']);
  assert.deepEqual(
    { ...stored.lastResult, plan: Object.fromEntries(stored.lastResult.plan) },
    {
      feasible: cli.feasible,
      plan: cli.plan,
      probability: cli.probability,
      constraint_violations: cli.constraint_violations,
      libertad: cli.libertad,
    },
  );
  return stored;
}

async function seed(scenarios, ramos) {
  const { ACT } = await storeFile();
  const { value: rid } = await app.invoke('plugin:store|load', { path: 'zelbora.json', options: { autoSave: 100 } });
  await app.invoke('plugin:store|set', { rid, key: `${ACT}_RMS`, value: ramos });
  await app.invoke('plugin:store|set', { rid, key: `${ACT}_ESC`, value: scenarios });
  // Wait for these very records: the previous seed may have held as many.
  const ids = JSON.stringify(scenarios.map(([id]) => id));
  const storedIds = async () => JSON.stringify((await app.readStoreFile('zelbora.json'))?.[`${ACT}_ESC`]?.map(([id]) => id));
  await app.driver.wait(async () => (await storedIds()) === ids, WAIT, 'the seeded scenarios were not stored');
  await app.restart();
  await frameReady();
}

const stored = (id, scriptRaw, variableEntries = {}, ramoId = 'ramo-calculo') => [
  id,
  { ramoId, name: id, scriptRaw, variableEntries, renderTypes: ['constraint'], lastResult: null, lastStrategy: 'punto_medio', lastHash: '' },
];

test('rules typed as a new user would are solved, shown and stored', async () => {
  await frameReady();
  await navigate('/notas/');
  await click('Nuevo');
  const name = await app.driver.wait(until.elementLocated(By.css('input[placeholder="Nombre del escenario"]')), WAIT);
  await app.driver.wait(until.elementIsVisible(name), WAIT);
  await name.sendKeys('Cálculo');
  await click('Crear');
  await app.driver.wait(until.elementLocated(By.css('.equation-card')), WAIT, 'the detail did not open');
  const id = decodeURIComponent((await app.driver.executeScript('return location.hash')).slice(1));
  assert.ok(id, 'the fragment names the new scenario');
  assert.equal(await $('.equation-card').getText().then((text) => text.includes('Presiona para configurar las reglas')), true);

  const labButtons = () => app.driver.findElements(By.xpath('//button[normalize-space(.)="Probar en Lab"]'));
  assert.equal((await labButtons()).length, 0, 'no lab export while the rules are blank');

  await $('.equation-card').click();
  await buttonNamed('Copiar Contexto IA');
  const rules = await app.driver.wait(until.elementLocated(By.css('textarea')), WAIT);
  await app.driver.wait(until.elementIsVisible(rules), WAIT);
  await rules.sendKeys(RULES.join(Key.ENTER));
  await click('Guardar');

  await waitText('[aria-label="Predicción"]', 'Factible');
  await waitText('[aria-label="Predicción"]', '33.8% de aprobar');
  assert.equal((await labButtons()).length, 1);
  for (const name of ['C1', 'C2', 'Ex']) await waitPlaceholder(name, '4.0');
  await waitText('[data-result="NF"]', '4.00');
  assert.match(await $('[aria-label="Resultados"]').getText(), /^Resultados/i);
  await assertStoredMatchesSolver(id, (s) => s.scriptRaw === RULES.join('\n'));

  await enterGrade('C1', 5);
  await waitText('[aria-label="Predicción"]', '51.2% de aprobar');
  await waitPlaceholder('C2', '4.0');
  await waitPlaceholder('Ex', '4.0');
  await waitText('[data-result="NF"]', '4.30');
  assert.deepEqual(await slackRows(), ['+0.3 Aprobación', '+1.0 Mínimo certámenes']);
  await assertStoredMatchesSolver(id, (s) => s.variableEntries.C1 === 5);

  await click('Mínimo');
  await waitPlaceholder('C2', '3.0');
  await assertStoredMatchesSolver(id, (s) => s.lastStrategy === 'minimo_esfuerzo');
  await click('Seguro');
  await waitPlaceholder('C2', '7.0');
  await assertStoredMatchesSolver(id, (s) => s.lastStrategy === 'maximo_seguridad');

  await click('Balance');
  await enterGrade('C1', 1);
  await waitText('[aria-label="Predicción"]', 'No factible');
  await waitText('[aria-label="Predicción"]', '0.0% de aprobar');
  await waitText('[aria-label="Predicción"]', 'Restricciones incumplibles');
  assert.deepEqual(
    await Promise.all((await $$('.violation-list li')).map((li) => li.getText())),
    ['Mínimo certámenes: cada(C1, C2) >= 3'],
  );
  assert.deepEqual(await slackRows(), ['+0.0 Aprobación', '-2.0 Mínimo certámenes']);
  const final = await assertStoredMatchesSolver(id, (s) => s.variableEntries.C1 === 1 && s.lastStrategy === 'punto_medio');
  // Leaving the empty C2 field on the way stored its null entry.
  assert.deepEqual(final.variableEntries, { C1: 1, C2: null });
  assert.equal(final.name, 'Cálculo');
});

test('the overview counts and shows seeded scenarios; stored results need no request after a restart', async () => {
  const script = RULES.join('\n');
  await seed(
    [
      stored('c1-cinco', script, { C1: 5 }),
      stored('c1-uno', script, { C1: 1 }),
      stored('taller', 'dominio T [1, 7]\nNF = 0.5 * 6 + 0.5 * T\nNF >= 3.5'),
      stored('vacio', ''),
    ],
    [
      ['ramo-calculo', { name: 'Cálculo', color: '#3b82f6' }],
      ['ramo-fisica', { name: 'Física', color: '#ef4444' }],
    ],
  );

  // Straight into one scenario: only its own request, no overview batch.
  await countPosts();
  await navigate('/notas/#taller');
  await waitText('[aria-label="Predicción"]', 'Garantizado');
  await waitText('[aria-label="Predicción"]', '100% de aprobar');
  assert.deepEqual((await posts()).map((p) => [p.fs.startsWith('dominio T'), 'escenarioId' in p]), [[true, false]]);

  await click('Volver');
  assert.equal(await app.driver.executeScript('return location.hash'), '');
  await waitText('.estado', '4 escenarios');
  await waitText('[data-escenario="c1-cinco"]', '51%');
  await waitText('[data-escenario="c1-uno"]', '0%');
  await waitText('[data-escenario="taller"]', '100%');
  await waitText('[data-escenario="vacio"]', 'Sin reglas');
  assert.deepEqual((await posts()).slice(1).map((p) => p.escenarioId), ['c1-cinco', 'c1-uno']);
  const legend = await Promise.all((await $$('.legend li')).map((li) => li.getText()));
  assert.deepEqual(legend, ['1 garantizado', '1 factible', '1 no factible', '1 sin datos']);
  assert.deepEqual(
    await app.driver.executeScript(`return [...document.querySelectorAll('button.dashed')].map((card) => card.textContent.replace(/\\s+/g, ' ').trim())`),
    ['Física Crear escenario'],
  );
  await assertStoredMatchesSolver('c1-cinco', () => true);
  await assertStoredMatchesSolver('c1-uno', () => true);
  await assertStoredMatchesSolver('taller', () => true);

  await app.restart();
  await frameReady();
  await countPosts();
  await navigate('/notas/');
  await waitText('[data-escenario="c1-cinco"]', '51%');
  await waitText('[data-escenario="taller"]', '100%');
  assert.deepEqual(await posts(), []);
  // The web view keeps no resource timing for the program's own scheme: look for what loading
  // the renderer leaves in the document (its style sheet and font faces, a preload of its chunk).
  const katexLoaded = () =>
    app.driver.executeScript(
      `return [[...document.styleSheets].some((sheet) => /katex/i.test(sheet.href ?? '')) ||
                 [...document.fonts].some((font) => /KaTeX/.test(font.family)) ||
                 [...document.querySelectorAll('link, script')].some((el) => (el.href || el.src || '').includes(arguments[0])),
               document.querySelectorAll('.katex').length > 0]`,
      katexChunk,
    );
  assert.deepEqual(await katexLoaded(), [false, false]);

  await navigate('/ramos/');
  await navigate('/notas/#c1-cinco');
  await waitText('[aria-label="Predicción"]', '51.2% de aprobar');
  await waitPlaceholder('C2', '4.0');
  await waitText('[data-result="NF"]', '4.30');
  await app.driver.wait(async () => (await katexLoaded()).every(Boolean), WAIT, 'the formulas were not rendered');
  assert.deepEqual(await posts(), []);

  await navigate('/ramos/');
  await navigate('/notas/#no-existe');
  await waitText('.estado', '4 escenarios');
  assert.equal((await $$('.equation-card')).length, 0);
  assert.deepEqual(await posts(), []);
});

test('a not-a-number slack reads "NaN", also after a restart', async () => {
  await seed([stored('division', 'dominio x [0, 10]\nx / 0 >= 1')], []);
  await navigate('/notas/#division');
  await waitText('[aria-label="Predicción"]', 'No factible');
  await app.driver.wait(async () => (await slackRows()).length === 1, WAIT);
  assert.deepEqual(await slackRows(), ['NaN x / 0 >= 1']);
  await assertStoredMatchesSolver('division', () => true);

  await app.restart();
  await frameReady();
  await countPosts();
  await navigate('/notas/#division');
  await waitText('[aria-label="Predicción"]', 'No factible');
  assert.deepEqual(await slackRows(), ['NaN x / 0 >= 1']);
  assert.deepEqual(await posts(), []);
});

const NEEDS_EXAM = 'dominio C1, Ex [1, 7]\nNF = 0.6 * C1 + 0.4 * Ex\nAprobación: NF >= 4';

test('a needed grade is shown rounded up, and reaching the shown value passes', async () => {
  await seed([stored('examen', NEEDS_EXAM, { C1: 3.1 })], [['ramo-calculo', { name: 'Cálculo', color: '#3b82f6' }]]);
  await navigate('/notas/#examen');
  await waitText('[aria-label="Predicción"]', 'Factible');
  const { lastResult } = await assertStoredMatchesSolver('examen', () => true);
  const needed = Object.fromEntries(lastResult.plan).Ex;
  // The plan's value lies between two tenths, nearer the lower one, which would fail.
  assert.ok(needed > 5.3 && needed < 5.35 + 1e-9, `the plan needs Ex = ${needed}`);
  await waitPlaceholder('Ex', '5.4');

  await enterGrade('Ex', 5.4);
  await waitText('[aria-label="Predicción"]', 'Garantizado');
  await enterGrade('Ex', 5.3);
  await waitText('[aria-label="Predicción"]', 'No factible');
});

test('a grade typed with a decimal comma is stored as its number; a text that is no number is marked and stores nothing', async () => {
  await seed([stored('coma', NEEDS_EXAM, { C1: 3.1 })], []);
  await navigate('/notas/#coma');
  await waitText('[aria-label="Predicción"]', 'Factible');
  const storedEx = async () => {
    const contents = await app.readStoreFile('zelbora.json');
    return contents?.[`${contents.ACT}_ESC`]?.find(([key]) => key === 'coma')?.[1].variableEntries.Ex;
  };

  await enterGrade('Ex', '3,5');
  await app.driver.wait(async () => (await storedEx()) === 3.5, WAIT, 'the grade "3,5" was not stored as 3.5');
  assert.equal(await $('#grade-Ex').getAttribute('aria-invalid'), null);

  await enterGrade('Ex', 'cinco');
  await app.driver.wait(async () => (await $('#grade-Ex').getAttribute('aria-invalid')) === 'true', WAIT, 'the field was not marked');
  assert.equal(await $('#grade-Ex').getAttribute('value'), 'cinco');
  assert.equal(await storedEx(), 3.5);
});

test('an address fragment that does not decode opens the overview, whose scenarios are solved', async () => {
  await seed([stored('sin-fragmento', NEEDS_EXAM, { C1: 3.1 })], []);
  await navigate('/notas/#50%zz');
  await waitText('.estado', '1 escenarios');
  await waitText('[data-escenario="sin-fragmento"]', '%');
  // The frame's section entrance is the page's only one: the page runs none of its own.
  assert.deepEqual(await app.driver.executeScript(`return document.querySelector('.grades-page').getAnimations().map((a) => a.animationName)`), []);
});

test('the open rules editor keeps what is typed while a solver answer is stored', async () => {
  await seed([stored('editor', NEEDS_EXAM, { C1: 3.1 })], []);
  // Answers from solver workers made from now on wait until released.
  await app.driver.executeScript(`
    window.__held = [];
    window.__hold = true;
    window.__release = () => {
      window.__hold = false;
      for (const deliver of window.__held.splice(0)) deliver();
    };
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      set onmessage(handler) {
        super.onmessage = (event) => (window.__hold ? window.__held.push(() => handler(event)) : handler(event));
      }
    };`);
  await navigate('/notas/#editor');
  await app.driver.wait(async () => (await app.driver.executeScript('return window.__held.length')) === 1, WAIT, 'no answer held');
  assert.match(await page.textOf(await $('[aria-label="Predicción"]')), /Resolviendo…/);

  await $('.equation-card').click();
  const rules = await app.driver.wait(until.elementLocated(By.css('textarea')), WAIT);
  await app.driver.wait(until.elementIsVisible(rules), WAIT);
  assert.equal(await rules.getAttribute('value'), NEEDS_EXAM);
  await rules.sendKeys(Key.ENTER, 'Ex >= 6');
  const typed = `${NEEDS_EXAM}\nEx >= 6`;
  assert.equal(await rules.getAttribute('value'), typed);

  await app.driver.executeScript('window.__release()');
  await assertStoredMatchesSolver('editor', (s) => s.scriptRaw === NEEDS_EXAM);
  await waitText('[aria-label="Predicción"]', 'Factible');
  assert.equal(await rules.getAttribute('value'), typed, 'the stored answer did not replace the typing');

  // The "Mostrar" toggles are buttons, the ones on filled with the primary colour.
  const toggles = async () =>
    app.driver.executeScript(
      `return ['Asignaciones', 'Restricciones', 'Dominios'].map((label) => {
         const button = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === label);
         return [button.getAttribute('aria-pressed'), getComputedStyle(button).backgroundColor === arguments[0]];
       })`,
      await app.driver.executeScript(
        `const probe = document.createElement('span');
         probe.style.color = 'var(--color-primary-100)';
         document.body.append(probe);
         const color = getComputedStyle(probe).color;
         probe.remove();
         return color;`,
      ),
    );
  const shown = [['false', false], ['true', true], ['false', false]];
  await page.waitFor(async () => JSON.stringify(await toggles()) === JSON.stringify(shown));
  assert.deepEqual(await toggles(), shown);
  await click('Dominios');
  // Off the button, which a hover darkens.
  await app.driver.actions().move({ origin: rules }).perform();
  // The fill follows the press through a colour transition.
  const pressed = [['false', false], ['true', true], ['true', true]];
  await page.waitFor(async () => JSON.stringify(await toggles()) === JSON.stringify(pressed));
  assert.deepEqual(await toggles(), pressed);
  // However long the rules, the area stays at its height and scrolls.
  await rules.sendKeys(...Array.from({ length: 40 }, (_, i) => [Key.ENTER, `// línea ${i}`]).flat());
  const typedLong = await rules.getAttribute('value');
  assert.equal(await app.driver.executeScript('return arguments[0].getBoundingClientRect().height', rules), 400);

  await click('Guardar');
  await assertStoredMatchesSolver('editor', (s) => s.scriptRaw === typedLong && s.renderTypes.join() === 'constraint,domain');
});
