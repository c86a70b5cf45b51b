// Page-level helpers over a launched program (lib/app.mjs): the frame's readiness, texts, the
// address, section navigation and the store file. Each waits for the state it promises.
import { isDeepStrictEqual } from 'node:util';

import { By, until } from 'selenium-webdriver';

export const WAIT = 10000;
const STORE = 'zelbora.json';

/** Any element whose whole text, blanks collapsed, is `text`. */
export const byText = (text) => By.xpath(`//*[normalize-space(.)=${JSON.stringify(text)}]`);
/** A button whose whole text is `text`. */
export const buttonByText = (text) => By.xpath(`//button[normalize-space(.)=${JSON.stringify(text)}]`);

/**
 * Element look-ups over the program `appOf()` gives when they are called, so a file can take them
 * before its program is launched: `$(css)`, `$$(css)` and `button(text, within)`, the button inside
 * the element `within` whose whole text or accessible label is `text`.
 */
export function elementsOf(appOf) {
  const $ = (css) => appOf().driver.findElement(By.css(css));
  const $$ = (css) => appOf().driver.findElements(By.css(css));
  const button = (text, within = 'body') =>
    $(within).findElement(By.xpath(`.//button[normalize-space()=${JSON.stringify(text)} or @aria-label=${JSON.stringify(text)}]`));
  return { $, $$, button };
}

export function pageOf(app) {
  const driver = () => app.driver;
  const path = () => driver().executeScript('return location.pathname');

  async function firstDisplayed(css) {
    for (const element of await driver().findElements(By.css(css))) {
      if (await element.isDisplayed()) return element;
    }
    return null;
  }

  // The element's box is the same two animation frames apart.
  const standsStill = (element) =>
    driver().executeAsyncScript(
      `const [element, done] = arguments;
       const box = () => JSON.stringify(element.getBoundingClientRect());
       const before = box();
       requestAnimationFrame(() => requestAnimationFrame(() => done(box() === before)));`,
      element,
    );

  const page = {
    /** Resolves once the frame (its title bar) shows, that is once the data root has loaded. */
    async frameReady() {
      await driver().wait(until.elementLocated(By.css('header.titlebar')), WAIT, 'the frame did not appear');
    },

    /**
     * Resolves once the page's router has started. Before that, a click on a link of the app is
     * a full load of the page, which loses whatever a test put on it. SvelteKit's router sets the
     * history's scroll restoration to manual as it starts taking link clicks, and a page being
     * left sets it back.
     */
    async routerReady() {
      await driver().wait(
        () => driver().executeScript('return history.scrollRestoration === "manual"'),
        WAIT,
        "the page's router did not start",
      );
    },

    /** The element's text content with blanks collapsed; the driver's visible-text rule drops some labels. */
    textOf(element) {
      return driver().executeScript('return arguments[0].textContent.replace(/\\s+/g, " ").trim()', element);
    },

    path,

    /**
     * Waits until `check()` holds and gives its last answer; a check that throws (an element not
     * there yet) counts as not yet.
     */
    async waitFor(check, message) {
      let last;
      await driver().wait(async () => {
        try {
          return (last = await check());
        } catch {
          return false;
        }
      }, WAIT, message);
      return last;
    },

    /** Makes the window `width` px wide and waits until the page has drawn at that width. */
    async resize(width, height = 800) {
      await driver().manage().window().setRect({ width, height });
      await driver().wait(async () => (await driver().executeScript('return innerWidth')) === width, WAIT, 'the window did not resize');
      // The page hears of the new size in its next rendering update, before that update's frame callbacks.
      await driver().executeAsyncScript('const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()))');
    },

    /**
     * Scrolls the timetable's card to its far corner and back: the timetable draws the blocks of
     * what its card has shown, so afterwards every block of the week is drawn, wherever it lies.
     */
    async showWholeTimetable() {
      await driver().executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const card = document.querySelector('[data-testid="timetable"]').parentElement;
         card.scrollTo(card.scrollWidth, card.scrollHeight);
         requestAnimationFrame(() => { card.scrollTo(0, 0); requestAnimationFrame(() => done()); });`,
      );
    },

    /** The open dialog's title from its text content: the driver's visible-text rule misses a dialog still fading in. */
    dialogTitle() {
      return driver().executeScript('return document.querySelector("[role=dialog] [role=heading]")?.textContent.trim() ?? null');
    },

    /** Opens the calendar import dialog from the dashboard's quick action. */
    async openImportDialog() {
      await page.click(By.xpath('//button[.//*[normalize-space(.)="Importar Google Calendar"]]'));
      await driver().wait(until.elementLocated(byText('Importar calendario')), WAIT, 'the import dialog did not open');
    },

    /**
     * Resolves once every dialog and its fading backdrop have left, so the next click reaches the page.
     * Through `waitFor`: a look-up that meets an element as it leaves fails as stale, and counts as not yet.
     */
    async dialogsGone() {
      await page.waitFor(
        async () => (await driver().findElements(By.css('[role="dialog"], .kit-backdrop'))).length === 0,
        'a dialog stayed open',
      );
    },

    /**
     * Clicks once the element stands still and the driver accepts the click. A button that moves
     * between the press and the release (a panel still sliding in) takes no click.
     */
    async click(target) {
      await driver().wait(async () => {
        try {
          const element = target instanceof By ? await driver().findElement(target) : await target;
          if (!(await standsStill(element))) return false;
          await element.click();
          return true;
        } catch (error) {
          if (error.name === 'ElementNotInteractableError' || error.name === 'NoSuchElementError') return false;
          throw error;
        }
      }, WAIT, 'the element never took a click');
    },

    async waitForPath(expected) {
      await driver().wait(async () => (await path()) === expected, WAIT, `the address did not become ${expected}`);
    },

    /** Opens a section as a user would: its sidebar entry, its tab, or its tile in the "Más secciones" sheet. */
    async openSection(id) {
      const entry = `[data-section="${id}"]`;
      let target = await firstDisplayed(`nav ${entry}`);
      if (!target) {
        await driver().findElement(By.xpath('//nav[contains(@class, "tabbar")]//button[normalize-space()="Más"]')).click();
        target = await driver().wait(until.elementLocated(By.css(`[aria-label="Más secciones"] ${entry}`)), WAIT);
      }
      const expected = await target.getAttribute('data-path');
      await target.click();
      await page.waitForPath(expected);
    },

    /**
     * Opens a section (as openSection does) and lists the entrances its page runs of its own in
     * the first frame that shows it: every finite animation inside the section but the frame's
     * own slide-in. Transitions of a changed style and endless ones (a spinner) do not count.
     */
    async ownEntrances(id) {
      await driver().executeScript(`
        const before = document.querySelector('main .section');
        window.__ownEntrances = new Promise((done) => {
          const look = () => {
            const section = document.querySelector('main .section');
            if (!section || section === before) return requestAnimationFrame(look);
            done(section.getAnimations({ subtree: true })
              .filter((a) => a.effect.target !== section && !(a instanceof CSSTransition) && a.effect.getTiming().iterations !== Infinity)
              .map((a) => \`\${a.animationName ?? 'script'} on .\${a.effect.target.getAttribute('class')}\`));
          };
          requestAnimationFrame(look);
        });`);
      await page.openSection(id);
      return driver().executeAsyncScript('const done = arguments[arguments.length - 1]; window.__ownEntrances.then(done);');
    },

    /**
     * Resolves once no transition is running: Svelte runs them as web animations, and a sliding
     * dialog takes no clicks until they end. Endless animations (a pulsing dot) do not count.
     */
    async transitionsDone() {
      await driver().wait(
        () =>
          driver().executeScript(
            'return document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getTiming().iterations === Infinity)',
          ),
        WAIT,
        'the page kept moving',
      );
    },

    /** The store file's contents, waiting for the file to exist and, when given, for `check(contents)` to hold. */
    async readStore(check = () => true) {
      let contents = null;
      await driver().wait(
        async () => (contents = await app.readStoreFile(STORE)) !== null && check(contents),
        WAIT,
        'the store file did not become as expected',
      );
      return contents;
    },

    /**
     * Makes the store file hold exactly `data` (key -> stored value), written through the
     * program's own store so nothing it holds overwrites it, then restarts so the data root reads it.
     */
    async seedStore(data) {
      const call = async (cmd, args) => {
        const answer = await app.invoke(cmd, args);
        if ('error' in answer) throw new Error(`${cmd} failed: ${answer.error}`);
        return answer.value;
      };
      const rid = await call('plugin:store|load', { path: STORE, options: { autoSave: 100 } });
      await call('plugin:store|clear', { rid });
      for (const [key, value] of Object.entries(data)) await call('plugin:store|set', { rid, key, value });
      await driver().wait(
        async () => isDeepStrictEqual(await app.readStoreFile(STORE), data),
        WAIT,
        'the store file was not written',
      );
      await page.restart();
    },

    /** Restarts the program and waits for the frame. */
    async restart() {
      await app.restart();
      await page.frameReady();
    },
  };
  return page;
}
