// When the page process of the window dies, the start page comes back and the
// store, which lives in the program itself, has lost nothing.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';

import { childrenOf } from '../lib/app.mjs';
import { launchAttached } from '../lib/attached.mjs';
import { pageOf } from '../lib/page.mjs';

let app;
before(async () => {
  app = await launchAttached();
});
after(async () => {
  await app?.quit();
});

async function pageProcesses() {
  const pids = [];
  for (const pid of await childrenOf(app.program.pid)) {
    const command = await readFile(`/proc/${pid}/cmdline`, 'utf8').catch(() => '');
    if (command.split('\0')[0].endsWith('/WebKitWebProcess')) pids.push(pid);
  }
  return pids;
}

test('a killed page process brings the start page back with the store intact', async () => {
  const page = pageOf(app);
  await page.frameReady();
  await app.driver.get('app://localhost/ramos');
  await page.frameReady();
  const call = async (cmd, args) => {
    const answer = await app.invoke(cmd, args);
    assert.ok(!('error' in answer), `${cmd}: ${answer.error}`);
    return answer.value;
  };
  // A long save delay: the value is still only in the program's memory when the page dies.
  const rid = await call('plugin:store|load', { path: 'marca.json', options: { autoSave: 600000 } });
  await call('plugin:store|set', { rid, key: 'nota', value: 'antes del cierre' });

  const killed = await pageProcesses();
  assert.ok(killed.length > 0, 'the program has a page process');
  for (const pid of killed) process.kill(pid, 'SIGKILL');

  // The driver ends its session with the page process; a new one finds the page the program shows.
  await app.driver.wait(async () => (await pageProcesses()).some((pid) => !killed.includes(pid)), 20000);
  await app.reattach();
  await page.frameReady();
  assert.equal(await app.driver.executeScript('return location.pathname'), '/');
  assert.equal(app.program.exitCode, null, 'the program keeps running');
  const again = await call('plugin:store|load', { path: 'marca.json' });
  assert.equal(again, rid, 'the store is the one loaded before');
  assert.deepEqual(await call('plugin:store|get', { rid, key: 'nota' }), ['antes del cierre', true]);
  await call('plugin:store|save', { rid });
  assert.deepEqual(await app.readStoreFile('marca.json'), { nota: 'antes del cierre' });
});
