// window.__ZELBORA__: how page scripts reach the native side. Runs at document
// start in the top frame of every page; native code wraps it as
// (this function)(token), the token being a secret of this run.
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
(function (token) {
  'use strict';
  if (window.__ZELBORA__) return;
  const channel = window.webkit.messageHandlers.zelbora;
  const handlers = new Map();
  let nextHandler = 1;

  // Calls and replies cross as JSON text: a text is copied between the
  // processes at once, where an object graph is rebuilt value by value.
  function invoke(cmd, args) {
    let message;
    try {
      const argsText = args === undefined ? '{}' : JSON.stringify(args);
      if (argsText === undefined) throw new TypeError('the arguments are not a JSON value');
      message = '{"cmd":' + JSON.stringify(String(cmd)) + ',"token":' + JSON.stringify(token) + ',"args":' + argsText + '}';
    } catch (error) {
      return Promise.reject(String(error));
    }
    return channel.postMessage(message).then((text) => {
      const reply = JSON.parse(text);
      return reply.ok ? reply.value : Promise.reject(reply.error);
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
})
