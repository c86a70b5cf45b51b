// The program started by the test itself, with WebDriver attached to it through
// its remote inspector, for tests that outlive a WebDriver session: the driver
// drops its session when the page process dies, and a new session attaches to
// the same running program.
//
//   const app = await launchAttached();
//   app.driver               // a session on the window "main", page loaded
//   await app.reattach()     // a new session on the same program (app.driver is replaced)
//   app.program              // the program's child process
//   app.display              // the X display, e.g. ":5"
//   await app.invoke(cmd, args)  // as in app.mjs: { value } or { error }
//   await app.readStoreFile(name)
//   await app.quit()
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { createSession, freePort, invokeIn, programPath, sleep, startDisplay, stop } from './app.mjs';

async function retry(attempt, what) {
  let last;
  for (let i = 0; i < 100; i++) {
    try {
      return await attempt();
    } catch (error) {
      last = error;
      await sleep(100);
    }
  }
  throw new Error(`${what}: ${last?.message}`);
}

// extraEnv: variables added to the program's environment.
export async function launchAttached({ extraEnv = {} } = {}) {
  const root = await mkdtemp(join(tmpdir(), 'zelbora-e2e-'));
  const dataHome = join(root, 'data');
  const runtimeDir = join(root, 'runtime');
  await mkdir(dataHome);
  await mkdir(runtimeDir, { mode: 0o700 });
  const display = await startDisplay();
  const inspector = `127.0.0.1:${await freePort()}`;
  const env = {
    ...process.env,
    DISPLAY: display.display,
    XDG_DATA_HOME: dataHome,
    XDG_RUNTIME_DIR: runtimeDir,
    WEBKIT_INSPECTOR_SERVER: inspector,
    ...extraEnv,
  };
  delete env.WAYLAND_DISPLAY;
  const program = spawn(programPath, ['--automation'], { env, stdio: 'ignore' });
  const driverUrl = `http://127.0.0.1:${await freePort()}`;
  const driverProcess = spawn('WebKitWebDriver', [`--port=${new URL(driverUrl).port}`, `--target=${inspector}`], {
    env,
    stdio: 'ignore',
  });

  const attach = () => retry(() => createSession(driverUrl, {}), 'no WebDriver session on the program');

  const app = {
    program,
    display: display.display,
    driver: await attach(),
    dataDir: '',
    async reattach() {
      // The driver holds one session at a time: end the old one first, if it still exists.
      await this.driver.quit().catch(() => {});
      this.driver = await attach();
    },
    async readStoreFile(name) {
      try {
        return JSON.parse(await readFile(join(this.dataDir, name), 'utf8'));
      } catch (error) {
        if (error.code === 'ENOENT') return null;
        throw error;
      }
    },
    invoke(cmd, args) {
      return invokeIn(this.driver, cmd, args);
    },
    async quit() {
      await this.driver.quit().catch(() => {});
      await stop(program);
      await stop(driverProcess);
      await stop(display.process);
      await rm(root, { recursive: true, force: true });
    },
  };
  app.dataDir = join(dataHome, (await app.invoke('plugin:app|identifier')).value);
  return app;
}
