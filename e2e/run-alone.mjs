// Runs every end-to-end file alone, then every test of it alone by its name, so that a test that
// passes only after another one has set up its state shows. The sync files need the local backend
// (scripts/backend.sh start).
//
//   node run-alone.mjs                      every file in tests/
//   node run-alone.mjs dashboard solver     the files tests/dashboard.test.mjs and tests/solver.test.mjs
//
// Prints each run as it goes and a summary of what failed; ends with code 1 if anything did.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { run } from 'node:test';
import { spec } from 'node:test/reporters';
import { fileURLToPath } from 'node:url';

const TESTS = fileURLToPath(new URL('tests/', import.meta.url));

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * A pattern that matches exactly this test: by its own name (as node 20 matches a subtest) or by
 * its suites' names and its own, joined by spaces (as later versions do).
 */
function onlyThis({ name, suites }) {
  const names = [escaped(name)];
  if (suites.length > 0) names.push([...suites, name].map(escaped).join(' '));
  return new RegExp(`^(?:${names.join('|')})$`);
}

/**
 * Runs `file` (only the tests `pattern` matches, when given) and resolves with its tests, each
 * { name, suites, passed }; a suite's own outcome and what the pattern left out are not listed.
 */
async function runFile(file, pattern) {
  const tests = [];
  const suites = [];
  const stream = run({ files: [file], concurrency: 1, ...(pattern ? { testNamePatterns: [pattern] } : {}) });
  stream.on('test:start', (data) => {
    suites.length = data.nesting;
    suites.push(data.name);
  });
  const ended = (passed) => (data) => {
    suites.length = data.nesting;
    if (data.skip !== undefined || data.details?.type === 'suite' || data.nesting === undefined) return;
    // The file itself shows as a test when it fails outside any test (a hook, a syntax error).
    tests.push({ name: data.name, suites: [...suites], passed });
  };
  stream.on('test:pass', ended(true));
  stream.on('test:fail', ended(false));
  await new Promise((done, fail) => {
    const printed = stream.compose(new spec());
    printed.on('data', (chunk) => process.stdout.write(chunk));
    printed.on('end', done);
    printed.on('error', fail);
  });
  return tests;
}

const wanted = process.argv.slice(2);
const files = readdirSync(TESTS)
  .filter((name) => name.endsWith('.test.mjs'))
  .filter((name) => wanted.length === 0 || wanted.includes(name.replace(/\.test\.mjs$/, '')))
  .sort();
if (wanted.length > 0 && files.length !== wanted.length) {
  console.error(`No such test file among: ${wanted.join(', ')}`);
  process.exit(2);
}

const failures = [];
for (const name of files) {
  const file = join(TESTS, name);
  console.log(`\n=== ${name}, alone`);
  const tests = await runFile(file);
  for (const test of tests) if (!test.passed) failures.push(`${name} (the whole file): ${test.name}`);
  for (const test of tests.filter((test) => test.name !== file)) {
    const label = [...test.suites, test.name].join(' > ');
    console.log(`\n=== ${name}: "${label}", alone`);
    const outcome = await runFile(file, onlyThis(test));
    if (outcome.length === 0) failures.push(`${name}: "${label}" did not run alone`);
    for (const alone of outcome) if (!alone.passed) failures.push(`${name}: "${label}" alone: ${alone.name}`);
  }
}

console.log(`\n${files.length} file(s) run alone and test by test.`);
if (failures.length === 0) console.log('Every file and every test passed alone.');
else {
  console.log(`Failed:\n${failures.map((failure) => `  ${failure}`).join('\n')}`);
  process.exitCode = 1;
}
