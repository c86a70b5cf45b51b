// Screenshots of the UI kit's showcase in the program's engine: WebKitWebDriver drives Debian's
// MiniBrowser under Xvfb. Run by hand from e2e/ after building the showcase:
//   (cd ../frontend && npx vite build --config ui/showcase/vite.config.ts)
//   node showcase/screenshots.mjs [folder]        (default /tmp/zelbora-showcase)
import { createReadStream } from 'node:fs';
import { mkdir, stat, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

import { startDisplay, startDriver, stop } from '../lib/app.mjs';

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const DIST = fileURLToPath(new URL('../../frontend/ui/showcase/dist/', import.meta.url));
const OUT = resolve(process.argv[2] ?? '/tmp/zelbora-showcase');
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

const WIDTHS = [1200, 600];
const THEMES = ['dark', 'light'];
// The page by itself, then with each form of dialog open.
const OPEN = [null, 'side', 'confirm'];

function serve(root) {
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(root) || !(await stat(file).then((s) => s.isFile(), () => false))) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

await stat(join(DIST, 'index.html')).catch(() => {
  throw new Error('build the showcase first: cd frontend && npx vite build --config ui/showcase/vite.config.ts');
});
await mkdir(OUT, { recursive: true });
const server = await serve(DIST);
const base = `http://127.0.0.1:${server.address().port}/`;
const display = await startDisplay();
const env = { ...process.env, DISPLAY: display.display };
delete env.WAYLAND_DISPLAY;
const driverServer = await startDriver(env);
let driver;
try {
  const capabilities = new Capabilities();
  capabilities.set('webkitgtk:browserOptions', { binary: MINIBROWSER, args: ['--automation'] });
  driver = await WebDriver.createSession(new Executor(new HttpClient(driverServer.url)), capabilities);
  for (const theme of THEMES) {
    for (const width of WIDTHS) {
      await driver.manage().window().setRect({ width, height: 900 });
      for (const open of OPEN) {
        await driver.get(`${base}?theme=${theme}${open ? `&open=${open}` : ''}`);
        await driver.wait(() => driver.executeScript('return !!document.querySelector("main h1")'), 10000);
        if (open) await driver.wait(() => driver.executeScript('return !!document.querySelector("[role=dialog]")'), 10000);
        // Let the entry motion (250 ms) finish before the picture is taken; spinners run on.
        await driver.wait(
          () => driver.executeScript('return document.getAnimations().every((a) => a.playState !== "running" || a.effect.getTiming().iterations === Infinity)'),
          5000,
        );
        const name = `${theme}-${width}${open ? `-${open}` : ''}`;
        await writeFile(join(OUT, `${name}.png`), await driver.takeScreenshot(), 'base64');
        console.log(join(OUT, `${name}.png`));
        if (open) continue;
        // The lower half of the page: swatches, chips, toggles, the select and the dialog buttons.
        await driver.executeAsyncScript(
          'const done = arguments[0]; document.querySelector("main section:last-of-type").scrollIntoView({ block: "end" }); requestAnimationFrame(() => requestAnimationFrame(done));',
        );
        await writeFile(join(OUT, `${name}-end.png`), await driver.takeScreenshot(), 'base64');
        console.log(join(OUT, `${name}-end.png`));
      }
    }
  }
} finally {
  await driver?.quit().catch(() => {});
  await stop(driverServer.process);
  await stop(display.process);
  server.close();
}
