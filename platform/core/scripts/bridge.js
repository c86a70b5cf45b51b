// window.__ZELBORA__: how page scripts reach the native side. Runs at document
// start in the top frame of the app's own pages, in the page's script world.
// It holds no secret and cannot reach the native side itself: each call goes
// as a DOM event to the courier (courier.js), which lives in a script world of
// its own that page scripts and other frames cannot enter.
//
//   invoke(cmd, args) -> Promise
//     Calls the command with key cmd ("plugin:store|get") and a JSON-able argument
//     object. Resolves with the command's result; rejects with the error text
//     itself, a string such as "Command plugin:fs|write_file not allowed by ACL".
//
//   listen(event, handler) -> Promise<unlisten>
//     handler({ event, id, payload }) runs for every event of that name, raised
//     natively or through plugin:event|emit. Registers through
//     plugin:event|listen, so the access check applies; rejects like invoke.
//     unlisten() -> Promise stops the handler (plugin:event|unlisten).
(function () {
  'use strict';
  if (window.__ZELBORA__) return;
  const pending = new Map();
  let nextCall = 1;
  const handlers = new Map();
  let nextHandler = 1;

  // Calls and replies cross as JSON text, "<call id>:<text>": only text passes
  // between script worlds, and a text is copied between the processes at once,
  // where an object graph is rebuilt value by value.
  window.addEventListener('zelbora-reply', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const colon = text.indexOf(':');
    const id = Number(text.slice(0, colon));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    let reply;
    try {
      reply = JSON.parse(text.slice(colon + 1));
    } catch {
      call.reject('the shell gave no answer');
      return;
    }
    if (reply.ok) call.resolve(reply.value);
    else call.reject(reply.error);
  });

  function invoke(cmd, args) {
    let callText;
    try {
      const argsText = args === undefined ? '{}' : JSON.stringify(args);
      if (argsText === undefined) throw new TypeError('the arguments are not a JSON value');
      callText = '{"cmd":' + JSON.stringify(String(cmd)) + ',"args":' + argsText + '}';
    } catch (error) {
      return Promise.reject(String(error));
    }
    const id = nextCall++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      window.dispatchEvent(new CustomEvent('zelbora-call', { detail: id + ':' + callText }));
    });
  }

  function listen(event, handler) {
    const id = nextHandler++;
    handlers.set(id, handler);
    return invoke('plugin:event|listen', { event, handler: id }).then(
      (eventId) => () => {
        handlers.delete(id);
        return invoke('plugin:event|unlisten', { event, eventId });
      },
      (error) => {
        handlers.delete(id);
        throw error;
      },
    );
  }

  // Called by native code with a JSON-encoded event object.
  function deliver(id, event) {
    const handler = handlers.get(id);
    if (!handler) return;
    try {
      handler(event);
    } catch (error) {
      console.error(error);
    }
  }

  Object.defineProperty(window, '__ZELBORA__', {
    value: Object.freeze({ invoke, listen, deliver }),
    writable: false,
    configurable: false,
  });
})();
