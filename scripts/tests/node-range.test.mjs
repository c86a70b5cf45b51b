// The Node.js range the project states is the one npm installs on: for each
// package folder, npm's own install plan (its Arborist, from the lock file,
// offline) and engine check accept the versions at the edges of the range and
// refuse those just outside, and scripts/check-node.cjs (setup.sh's check)
// agrees, refusing with one line.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const folders = ['frontend', 'e2e', 'backend'];
const npmFolder = join(execFileSync('npm', ['root', '-g'], { encoding: 'utf8' }).trim(), 'npm');
const requireFromNpm = createRequire(join(npmFolder, 'package.json'));
const Arborist = requireFromNpm('@npmcli/arborist');
const { checkEngine } = requireFromNpm('npm-install-checks');

const versions = [
  ['20.19.0', true],
  ['20.99.0', true],
  ['22.13.0', true],
  ['22.99.0', true],
  ['24.0.0', true],
  ['40.0.0', true],
  ['18.20.8', false],
  ['20.18.3', false],
  ['21.7.3', false],
  ['22.12.0', false],
  ['23.11.1', false],
];

// The packages npm ci installs in the folder (its install plan from the lock file), once per folder.
const plans = new Map();
function installPlan(folder) {
  if (!plans.has(folder)) plans.set(folder, new Arborist({ path: join(root, folder), offline: true }).buildIdealTree());
  return plans.get(folder);
}

// What npm ci decides for the folder on that Node.js version under engine-strict: null, or the
// refusal's code. The check npm makes after planning, with its own function: every package that
// is not optional must accept the version (an optional one that does not is left out).
async function npmRefusal(folder, nodeVersion) {
  const tree = await installPlan(folder);
  try {
    for (const node of tree.inventory.values()) if (!node.optional) checkEngine(node.package, null, nodeVersion);
    return null;
  } catch (error) {
    return error.code;
  }
}

test('the three package files state one range', () => {
  const ranges = folders.map((folder) => JSON.parse(readFileSync(join(root, folder, 'package.json'), 'utf8')).engines.node);
  assert.deepEqual(new Set(ranges).size, 1, ranges.join(' / '));
  assert.ok(readFileSync(join(root, 'README.md'), 'utf8').includes(ranges[0]), 'the README states another range');
});

for (const [version, installs] of versions) {
  test(`Node.js ${version} ${installs ? 'installs' : 'is refused'}`, async () => {
    for (const folder of folders) {
      assert.equal(await npmRefusal(folder, version), installs ? null : 'EBADENGINE', `npm ci in ${folder}`);
    }
    const check = spawnSync(process.execPath, [join(root, 'scripts', 'check-node.cjs'), version], { encoding: 'utf8' });
    assert.equal(check.status, installs ? 0 : 1, check.stderr);
    if (installs) assert.equal(check.stderr, '');
    else assert.match(check.stderr, /^Zelbora needs Node\.js [^\n]+ but the version given is v[\d.]+: [^\n]+\n$/);
  });
}
