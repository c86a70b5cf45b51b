// Whether a Node.js version is one the project installs on: the range of the
// `engines` in frontend/package.json (the same in e2e/ and backend/), which the
// engines of the locked packages bound. Read with the semver package npm itself
// ships, so the range means here what it means to npm.
//
//   node scripts/check-node.cjs [version]   (default: the running Node.js)
//
// Exits 0 when the version is in the range, else 1 with one line on standard error.
const { realpathSync } = require('node:fs');
const { delimiter, dirname, join } = require('node:path');

function npmFolder() {
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    try {
      // .../npm/bin/npm-cli.js, whatever links lead there
      return dirname(dirname(realpathSync(join(folder, 'npm'))));
    } catch {
      // not in this folder
    }
  }
  throw new Error('npm is not on the PATH');
}

const range = require(join(__dirname, '..', 'frontend', 'package.json')).engines.node;
const semver = require(join(npmFolder(), 'node_modules', 'semver'));
const version = process.argv[2] ?? process.versions.node;
if (!semver.satisfies(version, range, { includePrerelease: true })) {
  process.stderr.write(
    `Zelbora needs Node.js ${range}, ` +
      `but ${process.argv[2] ? 'the version given' : process.execPath} is v${version}: ` +
      'install one in that range and run this again.\n',
  );
  process.exit(1);
}
