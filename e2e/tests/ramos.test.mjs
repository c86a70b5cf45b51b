// The courses page and the course drawer on the real program: semesters, courses,
// the drawer's edits and links, the narrow-window sheet and the arrival highlight.
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';
import { test } from 'node:test';

import { By, Key, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { elementsOf } from '../lib/page.mjs';

let app;
let page;
launchForFile((launched) => ({ app, page } = launched));

const WAIT = 10000;
const COLORS = [
  '#ef4444', '#f97316', '#f59e0b', '#eab308', '#84cc16', '#22c55e', '#10b981', '#14b8a6', '#06b6d4',
  '#0ea5e9', '#3b82f6', '#6366f1', '#8b5cf6', '#a855f7', '#d946ef', '#ec4899', '#f43f5e', '#64748b',
];

const { $, $$ } = elementsOf(() => app);
const script = (body, ...args) => app.driver.executeScript(body, ...args);
const textOf = (element) => script('return arguments[0].textContent.replace(/\\s+/g, " ").trim()', element);
const present = async (css) => (await $$(css)).length > 0;
const waitFor = (condition, message) => app.driver.wait(condition, WAIT, message);
const location = () => script('return { path: location.pathname, hash: location.hash }');
// A dialog on its way out stays in the page, inert, while it fades.
const drawerOpen = () =>
  script(`return [...document.querySelectorAll('[role="dialog"][data-form]')]
    .some((dialog) => !dialog.closest('[inert]') && dialog.textContent.trim().startsWith('Detalle del Ramo'))`);
const headerName = () => script('const f = document.querySelector("#semesters .band input"); return f ? f.value : null');

async function openCourses(hash = '') {
  await app.driver.get(`app://localhost/ramos/${hash}`);
  await app.driver.wait(until.elementLocated(By.css('#semesters')), WAIT, 'the courses page did not appear');
}

async function store() {
  return (await app.readStoreFile('zelbora.json')) ?? {};
}

async function waitForStore(check, message) {
  let contents;
  await waitFor(async () => check((contents = await store())), message);
  return contents;
}

/** Restarts the program on exactly this store file and opens the courses page. */
async function seed(storeFile, width = 1200) {
  await app.restart({ storeFile });
  await page.resize(width);
  await openCourses();
}

/** A swatch's size, corners and whether its border is drawn in the content colour. */
function swatchLook(swatch) {
  return script(
    `const style = getComputedStyle(arguments[0]);
     const probe = document.createElement('span');
     probe.style.color = 'var(--color-content)';
     document.body.append(probe);
     const content = getComputedStyle(probe).color;
     probe.remove();
     return { size: arguments[0].offsetWidth, radius: style.borderTopLeftRadius, contentBorder: style.borderTopColor === content };`,
    swatch,
  );
}

/** The swatch's look once its transitions (the chosen border, the scale) have ended. */
async function swatchLookOnceStill(swatch) {
  await page.transitionsDone();
  return swatchLook(swatch);
}

function hexOf(rgb) {
  const [r, g, b] = rgb.match(/\d+/g).map(Number);
  return `#${[r, g, b].map((n) => n.toString(16).padStart(2, '0')).join('')}`;
}

async function typeInto(css, ...keys) {
  const field = await app.driver.wait(until.elementLocated(By.css(css)), WAIT, `no ${css}`);
  await field.sendKeys(...keys);
  return field;
}

// One sendKeys call per step: the driver drops the text typed after a chord in the same call.
async function replaceText(field, text, key) {
  await field.click();
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
  await field.sendKeys(Key.BACK_SPACE);
  await field.sendKeys(text);
  await field.sendKeys(key);
}

async function clickButton(name, within = 'body') {
  await page.click((await $(within)).findElement(By.xpath(`.//button[normalize-space()="${name}" or @aria-label="${name}"]`)));
}

test('semesters: a fresh start, creating, renaming and deleting the active one', async () => {
  await page.resize(1200);
  await openCourses();
  await waitFor(async () => (await headerName()) === 'Mis Datos', 'the header does not show "Mis Datos"');
  assert.equal(await textOf(await $('#semesters .library-heading')), 'Biblioteca (1)');
  assert.equal((await $$('#semesters .row')).length, 0);
  assert.equal(await present('#semesters [aria-label^="Eliminar semestre"]'), false);

  // The untouched placeholder is renamed in place.
  const { ACT: first } = await store();
  await typeInto('input[placeholder="Crear nuevo semestre..."]', '2026-1', Key.ENTER);
  let contents = await waitForStore((c) => c.SEM?.[0]?.[1].name === '2026-1', '"Mis Datos" was not renamed');
  assert.deepEqual(contents.SEM, [[first, { name: '2026-1' }]]);
  await waitFor(async () => (await headerName()) === '2026-1', 'the header does not show 2026-1');
  assert.equal(await present('#semesters [aria-label^="Eliminar semestre"]'), false);
  assert.equal(await $('input[placeholder="Crear nuevo semestre..."]').getAttribute('value'), '');

  await typeInto('input[placeholder="Crear nuevo semestre..."]', '2026-2', Key.ENTER);
  contents = await waitForStore((c) => c.SEM?.length === 2 && c.ACT !== first, '2026-2 was not added and selected');
  const second = contents.ACT;
  assert.deepEqual(contents.SEM, [[first, { name: '2026-1' }], [second, { name: '2026-2' }]]);
  await waitFor(async () => (await headerName()) === '2026-2', 'the header does not show 2026-2');
  assert.equal(await textOf(await $('#semesters .library-heading')), 'Biblioteca (2)');
  assert.equal((await $$('#semesters .row')).length, 1);

  const header = await $('#semesters .band input');
  await replaceText(header, 'Otoño', Key.ENTER);
  await waitForStore((c) => isDeepStrictEqual(c.SEM?.[1], [second, { name: 'Otoño' }]), 'the header rename was not stored');
  await replaceText(header, 'Nada', Key.ESCAPE);
  await waitFor(async () => (await headerName()) === 'Otoño', 'Escape did not restore the name');
  assert.deepEqual((await store()).SEM[1], [second, { name: 'Otoño' }]);

  // Give the active semester data, so deleting it has keys to remove.
  await typeInto('input[placeholder="Agregar ramo..."]', 'Historia', Key.ENTER);
  await waitForStore((c) => c[`${second}_RMS`]?.length === 1, 'the course was not stored');
  await $('#semesters [aria-label="Eliminar semestre actual"]').click();
  const modal = await app.driver.wait(until.elementLocated(By.xpath('//*[@role="dialog" and .//*[normalize-space()="¿Confirmar eliminación?"]]')), WAIT);
  assert.match(await textOf(modal), /eliminará permanentemente el semestre "Otoño" y todos los datos asociados a él/);
  await clickButton('Eliminar Semestre', '[role="dialog"]');
  contents = await waitForStore((c) => c.SEM?.length === 1, 'the semester was not removed');
  assert.deepEqual(contents.SEM, [[first, { name: '2026-1' }]]);
  assert.deepEqual(Object.keys(contents).filter((key) => key.startsWith(second)), []);
  await waitFor(async () => (await textOf(await $('#semesters .band'))).includes('Sin selección'), 'no "Sin selección"');
  assert.match(await textOf(await $('#semesters .band')), /Crea un semestre abajo para empezar\./);
  assert.equal(await present('input[placeholder="Agregar ramo..."]'), false);
  assert.equal(await present('#semesters [aria-label="Eliminar semestre actual"]'), false);
  assert.equal((await $$('#semesters .row')).length, 1);
});

test('a course added by name gets its badge and a palette colour', async () => {
  await seed({ ACT: 's1', SEM: [['s1', { name: '2026-1' }]] });
  await typeInto('input[placeholder="Agregar ramo..."]', 'álgebra', Key.ENTER);
  const row = await app.driver.wait(until.elementLocated(By.css('[data-course]')), WAIT);
  const badge = await row.findElement(By.css('.badge'));
  assert.equal(await textOf(badge), 'ÁL');
  const color = hexOf(await script('return getComputedStyle(arguments[0]).backgroundColor', badge));
  assert.ok(COLORS.includes(color), `${color} is not a palette colour`);
  const contents = await waitForStore((c) => c.s1_RMS?.length === 1, 'the course was not stored');
  assert.deepEqual(contents.s1_RMS[0][1], { name: 'álgebra', color });
});

const SEEDED = {
  ACT: 's1',
  SEM: [['s1', { name: '2026-1' }]],
  s1_RMS: [
    ['r1', { name: 'Cálculo', color: '#3b82f6' }],
    ['r2', { name: 'Física', color: '#ef4444' }],
  ],
  s1_SCH: [
    ['e1', { id: 'e1', category: 'exam', ramoId: 'r1', daysOfWeek: [3, 1], startTime: '10:00', endTime: '11:30' }],
    ['e2', { id: 'e2', category: 'lab', ramoId: 'r1', daysOfWeek: [1], startTime: '08:00', description: 'Sala 3' }],
    ['e3', { id: 'e3', category: 'exam', ramoId: 'r2', daysOfWeek: [2], startTime: '09:00' }],
  ],
  s1_ESC: [
    ['esc1', {
      ramoId: 'r1', name: 'Certamen', scriptRaw: '', variableEntries: {}, renderTypes: ['constraint'],
      lastResult: { feasible: true, plan: [], probability: 0.99995, constraint_violations: [], libertad: [] },
      lastStrategy: 'punto_medio', lastHash: '',
    }],
  ],
  s1_TOD: [
    ['t1', { text: 'Guía 1', completed: false, ramoId: 'r1', createdAt: '2026-03-01T12:00:00.000Z' }],
    ['t2', { text: 'Guía 0', completed: true, ramoId: 'r1', createdAt: '2026-02-01T12:00:00.000Z' }],
  ],
};

async function openDrawerOf(courseId) {
  await app.driver.wait(until.elementLocated(By.css(`[data-course="${courseId}"]`)), WAIT).click();
  await waitFor(drawerOpen, 'the drawer did not open');
  // Its fields take clicks once it has slid into place.
  await waitFor(() => script('return document.querySelector(\'[role="dialog"][data-form]\').getAnimations().length === 0'), 'the drawer kept moving');
  return $('[role="dialog"][data-form]');
}

test('the drawer shows and edits a course, its entries, scenario and to-do', async () => {
  await seed(SEEDED);
  const panel = await openDrawerOf('r1');
  assert.equal(await panel.getAttribute('data-form'), 'panel');
  await waitFor(async () => (await $('[data-course="r1"]').getAttribute('class')).includes('open'), 'the row is not tinted');
  assert.equal((await $('[data-course="r2"]').getAttribute('class')).includes('open'), false);

  const text = await textOf(panel);
  assert.match(text, /Horarios \(3\)/);
  const cards = await Promise.all((await panel.findElements(By.css('[data-card]'))).map(textOf));
  assert.deepEqual(cards, ['L Lab 08:00– Sala 3', 'L Examen 10:00–11:30', 'X Examen 10:00–11:30']);
  assert.match(text, /Escenarios \(1\) Certamen Garantizado/);
  assert.match(text, /Pendientes \(1\) Guía 1/);
  assert.equal(text.includes('Guía 0'), false);

  // A rename changes the course list only.
  const before = await store();
  const nameField = await panel.findElement(By.css('input[aria-label="Nombre del Ramo"]'));
  await replaceText(nameField, 'Cálculo II', Key.ENTER);
  const renamed = await waitForStore((c) => c.s1_RMS?.[0]?.[1].name === 'Cálculo II', 'the rename was not stored');
  assert.deepEqual(renamed.s1_RMS, [['r1', { name: 'Cálculo II', color: '#3b82f6' }], SEEDED.s1_RMS[1]]);
  // The sync bookkeeping (PSH) may be written by the first change; no other key changes.
  const dataKeys = (contents) => Object.keys(contents).filter((key) => key !== 'PSH').sort();
  for (const key of dataKeys(before)) if (key !== 's1_RMS') assert.deepEqual(renamed[key], before[key], key);
  assert.deepEqual(dataKeys(renamed), dataKeys(before));

  await panel.findElement(By.css('[aria-label="Elegir color #22c55e"]')).click();
  await waitForStore((c) => c.s1_RMS?.[0]?.[1].color === '#22c55e', 'the colour was not stored');
  // In the drawer, smaller squares with slightly rounded corners.
  assert.deepEqual(await swatchLookOnceStill(await panel.findElement(By.css('[aria-label="Elegir color #22c55e"]'))), {
    size: 24,
    radius: '4px',
    contentBorder: true,
  });
  const badge = await $('[data-course="r1"] .badge');
  await waitFor(async () => hexOf(await script('return getComputedStyle(arguments[0]).backgroundColor', badge)) === '#22c55e', 'the row was not recoloured');
  assert.equal(await panel.findElement(By.css('[aria-label="Elegir color #22c55e"]')).getAttribute('aria-pressed'), 'true');

  await panel.findElement(By.css('[aria-label="Marcar como completado"]')).click();
  await waitForStore((c) => c.s1_TOD?.[0]?.[1].completed === true, 'the to-do was not completed');
  await waitFor(async () => !(await textOf(panel)).includes('Pendientes'), 'the "Pendientes" section stayed');
  assert.equal(await drawerOpen(), true);

  await panel.findElement(By.css('[data-scenario="esc1"]')).click();
  await waitFor(async () => isDeepStrictEqual(await location(), { path: '/notas/', hash: '#esc1' }), 'did not land on /notas/#esc1');
  await waitFor(async () => !(await drawerOpen()), 'the drawer stayed open');
});

test('going back in history closes the drawer before the section changes', async () => {
  await seed(SEEDED);
  const sidebarEntry = (label) => app.driver.findElement(By.xpath(`//nav[contains(@class,"sidebar")]//button[normalize-space()="${label}"]`));
  await (await sidebarEntry('Notas')).click();
  await waitFor(async () => (await location()).path === '/notas/', 'the sidebar did not navigate');
  await (await sidebarEntry('Ramos')).click();
  await waitFor(async () => (await location()).path === '/ramos/', 'the sidebar did not navigate back');
  await openDrawerOf('r1');
  // Note whether the drawer was still open when the section's content was swapped.
  await script(`
    window.__drawerAtSectionChange = null;
    const region = document.querySelector('main.region');
    const observer = new MutationObserver(() => {
      const open = [...document.querySelectorAll('[role="dialog"][data-form]')]
        .some((dialog) => !dialog.closest('[inert]') && dialog.textContent.includes('Detalle del Ramo'));
      window.__drawerAtSectionChange = open;
      observer.disconnect();
    });
    observer.observe(region, { childList: true });
    history.back();`);
  await waitFor(async () => (await location()).path === '/notas/', 'history did not go back to /notas/');
  await waitFor(async () => (await script('return window.__drawerAtSectionChange')) !== null, 'the section did not change');
  assert.equal(await script('return window.__drawerAtSectionChange'), false);
  assert.equal(await drawerOpen(), false);
});

test('deleting a course removes its entries, scenarios and to-dos', async () => {
  await seed(SEEDED);
  await app.driver.wait(until.elementLocated(By.css('[data-course="r1"] [aria-label="Eliminar ramo"]')), WAIT).click();
  const modal = await app.driver.wait(until.elementLocated(By.xpath('//*[@role="dialog" and .//*[normalize-space()="¿Confirmar eliminación?"]]')), WAIT);
  assert.match(await textOf(modal), /eliminará permanentemente el ramo "Cálculo" y todos sus datos asociados/);
  assert.equal(await drawerOpen(), false);
  await clickButton('Eliminar', '[role="dialog"]');
  // Each list is written on its own, so wait for all four.
  const contents = await waitForStore(
    (c) => c.s1_RMS?.length === 1 && c.s1_SCH?.length === 1 && c.s1_ESC?.length === 0 && c.s1_TOD?.length === 0,
    'the course and its records were not removed',
  );
  assert.deepEqual(contents.s1_RMS, [SEEDED.s1_RMS[1]]);
  assert.deepEqual(contents.s1_SCH, [SEEDED.s1_SCH[2]]);
  assert.deepEqual(contents.s1_ESC, []);
  assert.deepEqual(contents.s1_TOD, []);
});

test('below 1024 px the sheet creates one course per opening', async () => {
  await seed({ ACT: 's1', SEM: [['s1', { name: '2026-1' }]] }, 800);
  assert.equal(await present('input[placeholder="Agregar ramo..."]'), false);
  await clickButton('Agregar Ramo');
  const sheet = await app.driver.wait(until.elementLocated(By.xpath('//*[@role="dialog" and .//*[normalize-space()="Nuevo Ramo"]]')), WAIT);
  const chosen = await sheet.findElements(By.css('[aria-label^="Elegir color "][aria-pressed="true"]'));
  assert.equal(chosen.length, 1);
  const color = (await chosen[0].getAttribute('aria-label')).slice('Elegir color '.length);
  // 40 px rounded squares; the chosen one bordered in the content colour.
  assert.deepEqual(await swatchLookOnceStill(chosen[0]), { size: 40, radius: '8px', contentBorder: true });
  const create = await sheet.findElement(By.xpath('.//button[normalize-space()="Crear Ramo"]'));
  const name = await sheet.findElement(By.css('#create-ramo-name'));
  await name.sendKeys('   ');
  assert.equal(await create.isEnabled(), false);
  await name.sendKeys('Redes');
  await name.sendKeys(Key.ENTER, Key.ENTER);
  const contents = await waitForStore((c) => c.s1_RMS?.length >= 1, 'the course was not stored');
  assert.deepEqual(contents.s1_RMS.map(([, r]) => r), [{ name: 'Redes', color }]);
  await waitFor(async () => (await $$('[data-course]')).length === 1, 'the course is not listed');
  // The second Enter may land on "Agregar Ramo", which gets the focus back: a new, empty opening.
  for (const field of await $$('#create-ramo-name')) assert.equal(await field.getAttribute('value'), '');
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(async () => !(await script('return [...document.querySelectorAll("[role=dialog]")].some((d) => !d.closest("[inert]"))')), 'the sheet stayed open');
  assert.equal((await store()).s1_RMS.length, 1);
});

test('at 600 px a course tile of "Más secciones" opens the drawer', async () => {
  await seed(SEEDED, 600);
  await clickButton('Más', 'nav.tabbar');
  const sheet = await app.driver.wait(until.elementLocated(By.css('[aria-label="Más secciones"]')), WAIT);
  await sheet.findElement(By.xpath('.//button[normalize-space()="Física"]')).click();
  await waitFor(drawerOpen, 'the drawer did not open');
  assert.equal(await present('[aria-label="Más secciones"]'), false);
  const panel = await $('[role="dialog"][data-form]');
  assert.equal(await panel.getAttribute('data-form'), 'sheet');
  assert.equal(await panel.findElement(By.css('input[aria-label="Nombre del Ramo"]')).getAttribute('value'), 'Física');
});

// What the page shows under its dialogs: the filter on the page, the backdrop's own filter.
const underDialogs = () =>
  script(`const backdrop = document.querySelector('.kit-backdrop');
    return { page: getComputedStyle(document.querySelector('.page')).filter,
      backdrop: backdrop && getComputedStyle(backdrop).backdropFilter,
      held: document.querySelectorAll('[data-dialog-held]').length }`);
// The blur comes and goes with the backdrop's fade.
const pageFilterBecomes = (filter) =>
  waitFor(async () => (await underDialogs()).page === filter, `the page's filter did not become ${filter}`);

test('a dialog blurs the page under it until it closes, and "Más secciones" only dims it', async () => {
  await seed(SEEDED);
  await app.driver.wait(until.elementLocated(By.css('[data-course="r1"] [aria-label="Eliminar ramo"]')), WAIT).click();
  await app.driver.wait(until.elementLocated(By.xpath('//*[@role="dialog" and .//*[normalize-space()="¿Confirmar eliminación?"]]')), WAIT);
  await pageFilterBecomes('blur(4px)');
  assert.deepEqual(await underDialogs(), { page: 'blur(4px)', backdrop: 'none', held: 0 });
  await clickButton('Cancelar', '[role="dialog"]');
  await page.dialogsGone();
  await pageFilterBecomes('none');

  await seed(SEEDED, 600);
  await clickButton('Más', 'nav.tabbar');
  const sheet = await app.driver.wait(until.elementLocated(By.css('[aria-label="Más secciones"]')), WAIT);
  await page.transitionsDone();
  assert.equal((await underDialogs()).page, 'none');
  // The course drawer, a bottom sheet at this width, blurs the page again.
  await sheet.findElement(By.xpath('.//button[normalize-space()="Física"]')).click();
  await waitFor(drawerOpen, 'the drawer did not open');
  await pageFilterBecomes('blur(4px)');
});

test('arriving at "#semesters" makes the semester card shine once', async () => {
  await page.resize(1200);
  // From another page, so the courses page mounts anew.
  await app.driver.get('app://localhost/');
  await openCourses('#semesters');
  assert.match(await $('#semesters').getAttribute('class'), /shine-effect/);
  await waitFor(async () => !(await $('#semesters').getAttribute('class')).includes('shine-effect'), 'the shine stayed');
  await app.driver.get('app://localhost/');
  await openCourses();
  assert.doesNotMatch(await $('#semesters').getAttribute('class'), /shine-effect/);
});
