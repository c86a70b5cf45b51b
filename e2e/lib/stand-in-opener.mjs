// A stand-in for the system opener: an `xdg-open` script put first on PATH (the
// program inherits PATH through the driver) that records its arguments, one per
// line, instead of opening anything. Install it before launch().
//
//   const opener = await installStandInOpener();
//   await opener.opened()   // the recorded arguments, oldest first
//   await opener.remove()
import { chmod, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function installStandInOpener() {
  const bin = await mkdtemp(join(tmpdir(), 'zelbora-opener-'));
  const record = join(bin, 'opened.txt');
  await writeFile(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> '${record}'\n`);
  await chmod(join(bin, 'xdg-open'), 0o755);
  process.env.PATH = `${bin}:${process.env.PATH}`;
  return {
    async opened() {
      try {
        return (await readFile(record, 'utf8')).split('\n').filter(Boolean);
      } catch (error) {
        if (error.code === 'ENOENT') return [];
        throw error;
      }
    },
    async remove() {
      process.env.PATH = process.env.PATH.split(':').filter((dir) => dir !== bin).join(':');
      await rm(bin, { recursive: true, force: true });
    },
  };
}
