// The home page's quick actions on the real program: the panel's two forms, the tour and
// wizard starting afresh, and the help manuals reaching the system clipboard.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { By, until } from 'selenium-webdriver';

import { launchForFile } from '../lib/app.mjs';
import { buttonByText, byText, WAIT } from '../lib/page.mjs';

let app;
let page;
launchForFile(async (launched) => {
  ({ app, page } = launched);
  await page.frameReady();
});

async function openAction(title) {
  await page.click(By.xpath(`//button[.//*[normalize-space(.)=${JSON.stringify(title)}]]`));
  await app.driver.wait(until.elementLocated(By.css('[role="dialog"]')), WAIT, 'the panel did not open');
}

/** The panel's box once its slide has ended. */
async function settledPanel() {
  // Two equal boxes in a row can come before the slide has begun, under load.
  await page.transitionsDone();
  let last = null;
  let box = null;
  await app.driver.wait(async () => {
    box = await app.driver.executeScript(() => {
      const dialog = document.querySelector('[role="dialog"]');
      if (!dialog) return null;
      const r = dialog.getBoundingClientRect();
      const body = getComputedStyle(dialog.querySelector('.kit-side-body'));
      const close = dialog.querySelector('button[aria-label="Cerrar"] svg').getBoundingClientRect();
      return {
        top: r.top, bottom: r.bottom, left: r.left, right: r.right, width: r.width, height: r.height, form: dialog.dataset.form, vw: innerWidth, vh: innerHeight,
        bodyPadding: [body.paddingTop, body.paddingRight, body.paddingBottom, body.paddingLeft].join(' '),
        closeIcon: close.width,
      };
    });
    const same = box && last && JSON.stringify(box) === JSON.stringify(last);
    last = box;
    return same;
  }, WAIT, 'the panel did not settle');
  return box;
}

async function closePanel() {
  await page.click(By.css('[role="dialog"] button[aria-label="Cerrar"]'));
  await page.dialogsGone();
}

test('below 64rem the panel rises from the bottom, from 64rem it is a 24rem panel at the right', async () => {
  await page.resize(800);
  await openAction('Vista Previa');
  const sheet = await settledPanel();
  assert.equal(sheet.form, 'sheet');
  assert.ok(Math.abs(sheet.bottom - sheet.vh) <= 1, `sheet bottom ${sheet.bottom} of ${sheet.vh}`);
  assert.ok(sheet.height <= 0.85 * sheet.vh + 1, `sheet height ${sheet.height} of ${sheet.vh}`);
  assert.equal(sheet.bodyPadding, '24px 24px 24px 24px');
  assert.equal(sheet.closeIcon, 20);
  await closePanel();

  await page.resize(1280);
  await openAction('Vista Previa');
  const panel = await settledPanel();
  assert.equal(panel.form, 'panel');
  assert.ok(Math.abs(panel.width - 384) <= 1, `panel width ${panel.width}`);
  assert.ok(Math.abs(panel.right - panel.vw) <= 1, `panel right ${panel.right} of ${panel.vw}`);
  assert.equal(panel.bodyPadding, '24px 24px 24px 24px');
  assert.equal(panel.closeIcon, 20);
  await closePanel();
});

test('the tour starts at step 1 on every opening', async () => {
  await openAction('Vista Previa');
  for (let i = 0; i < 3; i++) await page.click(buttonByText('Siguiente'));
  await app.driver.wait(until.elementLocated(byText('Notas y Escenarios')), WAIT);
  await closePanel();
  await openAction('Vista Previa');
  await app.driver.wait(until.elementLocated(byText('Bienvenido a Zelbora')), WAIT);
  assert.equal((await app.driver.findElements(buttonByText('Anterior'))).length, 0);
  await closePanel();
});

test('a half-filled wizard is empty again at step 1 when reopened', async () => {
  await openAction('Inicia un semestre');
  const name = await app.driver.wait(until.elementLocated(By.css('[role="dialog"] input')), WAIT);
  await name.sendKeys('Semestre a medias');
  await closePanel();
  await openAction('Inicia un semestre');
  const again = await app.driver.wait(until.elementLocated(By.css('[role="dialog"] input')), WAIT);
  assert.equal(await again.getAttribute('value'), '');
  await closePanel();
});

test('a help manual reaches the system clipboard with its check; a refused copy shows none', async () => {
  await openAction('Ayuda con IA');
  const row = By.xpath('//*[@role="dialog"]//button[.//*[normalize-space(.)="Horarios"]]');
  await page.click(row);
  await app.driver.wait(async () => (await (await app.driver.findElement(row)).getAttribute('class')).includes('copied'), WAIT, 'no check');
  const { stdout } = await promisify(execFile)('xclip', ['-o', '-selection', 'clipboard'], { env: { ...process.env, DISPLAY: app.display } });
  assert.ok(stdout.startsWith('# Horarios\n'), stdout.slice(0, 40));
  await app.driver.wait(async () => !(await (await app.driver.findElement(row)).getAttribute('class')).includes('copied'), WAIT, 'the check stayed');

  await app.driver.executeScript(() => {
    navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));
    document.execCommand = () => false;
  });
  const other = By.xpath('//*[@role="dialog"]//button[.//*[normalize-space(.)="Calendario"]]');
  await page.click(other);
  // The refused copy has settled once a later event-loop turn ran; its row never took the check.
  await app.driver.executeAsyncScript('setTimeout(arguments[arguments.length - 1], 0)');
  assert.equal((await (await app.driver.findElement(other)).getAttribute('class')).includes('copied'), false);
  await closePanel();
});
