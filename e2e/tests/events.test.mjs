// Events raised through plugin:event|emit reach page listeners with their payload intact.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForFile } from '../lib/app.mjs';

let app;
launchForFile((launched) => ({ app } = launched));

// Listens, emits through native code, and collects what the listener saw. A
// control event emitted last ends the collection: events reach the page in the
// order they were raised, so whatever the listener was going to hear has come
// once the control listener hears its own.
async function roundTrip(event, payload, { unlistenFirst = false } = {}) {
  return app.driver.executeAsyncScript(
    `const [event, payload, unlistenFirst, done] = arguments;
     const seen = [];
     const bridge = window.__ZELBORA__;
     bridge.listen('control', () => done(seen)).then(() => bridge.listen(event, (e) => seen.push(e))).then(async (unlisten) => {
       if (unlistenFirst) await unlisten();
       await bridge.invoke('plugin:event|emit', { event, payload });
       await bridge.invoke('plugin:event|emit_to', { target: 'main', event, payload: 'to main' });
       await bridge.invoke('plugin:event|emit_to', { target: 'elsewhere', event, payload: 'lost' });
       await bridge.invoke('plugin:event|emit', { event: 'control', payload: null });
     }, (error) => done({ error }));`,
    event,
    payload,
    unlistenFirst,
  );
}

test('an emitted event reaches the page listener with quotes, backslashes and line separators intact', async () => {
  const payload = {
    text: 'comillas " y \' barra \\ fin </script>',
    separators: 'a\u2028b\u2029c',
    accents: 'Cálculo — ñandú ✓',
    nested: [1, null, true, { deep: '\\"' }],
  };
  const seen = await roundTrip('deep-link://new-url', payload);
  assert.equal(seen.length, 2);
  assert.equal(seen[0].event, 'deep-link://new-url');
  assert.deepEqual(seen[0].payload, payload);
  assert.equal(typeof seen[0].id, 'number');
  assert.equal(seen[1].payload, 'to main');
});

test('after unlisten the listener hears nothing', async () => {
  assert.deepEqual(await roundTrip('quiet', 1, { unlistenFirst: true }), []);
});

test('listeners of other events are not called', async () => {
  const seen = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const seen = [];
    const bridge = window.__ZELBORA__;
    Promise.all([
      bridge.listen('one', () => seen.push('one')),
      bridge.listen('two', () => seen.push('two')),
      bridge.listen('control', () => done(seen)),
    ]).then(async () => {
      await bridge.invoke('plugin:event|emit', { event: 'two', payload: null });
      await bridge.invoke('plugin:event|emit', { event: 'control', payload: null });
    });`);
  assert.deepEqual(seen, ['two']);
});
