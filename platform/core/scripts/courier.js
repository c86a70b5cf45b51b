// The courier: carries the bridge's calls (bridge.js) to the native side.
// Runs at document start in the top frame of the app's own pages, in the
// shell's own script world: the message channel it posts on and this run's
// token exist only there, so neither the page's scripts nor any other frame
// can use them. Native code wraps it as (this function)(token).
//
// A call arrives as "<call id>:<call text>" and goes out as the JSON text
// {"call": ..., "token": ..., "frame": <this frame's address, as this world
// reads it>}; the reply text goes back as "<call id>:<reply text>". The call
// text is passed on as it is, never parsed here; the fields after it win over
// any it might repeat.
(function (token) {
  'use strict';
  const channel = window.webkit.messageHandlers.bridge;
  const tokenText = JSON.stringify(token);
  const answer = (id, replyText) =>
    window.dispatchEvent(new CustomEvent('zelbora-reply', { detail: id + ':' + replyText }));

  window.addEventListener('zelbora-call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const colon = text.indexOf(':');
    if (colon < 1) return;
    const id = text.slice(0, colon);
    const message =
      '{"call":' + text.slice(colon + 1) + ',"token":' + tokenText + ',"frame":' + JSON.stringify(window.location.href) + '}';
    channel.postMessage(message).then(
      (replyText) => answer(id, replyText),
      (error) => answer(id, JSON.stringify({ ok: false, error: String(error) })),
    );
  });
})
