// The real pointer on a test display, through xdotool.
//
//   await dragWindow(display, from, to, moved)
//     presses button 1 at screen point `from`, moves to `to` until `moved()`
//     holds, then releases. The window manager's move grab starts some time
//     after the press (the page asks for it); it measures from the press point,
//     so every motion after it begins takes the window to the same place.
//     Nothing is assumed about when that happens: the pointer keeps moving
//     between `to` and a point beside it until the window has followed.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

export function xdotool(display, ...args) {
  return run('xdotool', args, { env: { ...process.env, DISPLAY: display } }).then(({ stdout }) => stdout);
}

export async function dragWindow(display, from, to, moved, timeout = 10000) {
  await xdotool(display, 'mousemove', String(from.x), String(from.y), 'mousedown', '1');
  try {
    const deadline = Date.now() + timeout;
    for (;;) {
      await xdotool(display, 'mousemove', String(to.x - 1), String(to.y - 1), 'mousemove', String(to.x), String(to.y));
      if (await moved()) return;
      if (Date.now() > deadline) throw new Error('the window did not follow the pointer');
    }
  } finally {
    // A button left held would turn every later click into part of a drag.
    await xdotool(display, 'mouseup', '1');
  }
}
