// The end-to-end test program (out/shell/zelbora-e2e) differs from the shipped one
// only in its front end's public settings: its cloud sync polls every 500 ms, and it
// shows the developer tools.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launch, programPath, testModeProgramPath } from '../lib/app.mjs';

const settingsOf = (app) =>
  app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    import('/_app/env.js').then(({ env }) => done(env), (error) => done({ error: String(error) }));`);

test('the test program polls every 500 ms and shows the developer tools, the shipped program polls every 10 s', async () => {
  const settings = {};
  for (const [name, program] of [['shipped', programPath], ['test', testModeProgramPath]]) {
    const app = await launch({ program });
    try {
      settings[name] = await settingsOf(app);
    } finally {
      await app.quit();
    }
  }
  assert.equal(settings.shipped.PUBLIC_CLOUD_SYNC_POLL_INTERVAL, '10000');
  assert.equal(settings.shipped.PUBLIC_SHOW_DEV_TOOLS, 'false');
  assert.deepEqual(settings.test, { ...settings.shipped, PUBLIC_CLOUD_SYNC_POLL_INTERVAL: '500', PUBLIC_SHOW_DEV_TOOLS: 'true' });
});
