// Times the WebAssembly solver on the native benchmark's workloads and prints its
// times beside the native ones. Not a test: it only reports figures.
//
//   node solver/worker/bench.mjs [BUILD_DIR] [--filter TEXT]
//
// BUILD_DIR (default out/) holds solver/solver_bench and solver/solver_bench_cases;
// the module is solver/worker/generated/solver.wasm. Target: ratio at most 2 everywhere.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import createSolverModule from './generated/solver.js';

const args = process.argv.slice(2);
const filterAt = args.indexOf('--filter');
const filter = filterAt >= 0 ? args.splice(filterAt, 2)[1] : '';
const buildDir = resolve(args[0] ?? fileURLToPath(new URL('../../out', import.meta.url)));
const MIN_SECONDS = 0.5;
const MIN_RUNS = 3;

const cases = JSON.parse(
  execFileSync(`${buildDir}/solver/solver_bench_cases`, { encoding: 'utf8', maxBuffer: 1 << 26 }),
).filter((c) => c.name.includes(filter));

const nativeRun = JSON.parse(
  execFileSync(
    `${buildDir}/solver/solver_bench`,
    ['--benchmark_format=json', `--benchmark_min_time=${MIN_SECONDS}`, `--benchmark_filter=${filter.replace(/[^\w/]/g, '.') || '.'}`],
    { encoding: 'utf8', maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'inherit'] },
  ),
);
const nativeMs = new Map(nativeRun.benchmarks.map((b) => [b.name, b.real_time]));

const module = await createSolverModule({
  wasmBinary: readFileSync(new URL('./generated/solver.wasm', import.meta.url)),
});

function wasmMs({ script, config }) {
  module.solve(script, config); // warm-up
  let runs = 0;
  const start = performance.now();
  let elapsed = 0;
  while (runs < MIN_RUNS || elapsed < MIN_SECONDS * 1000) {
    const outcome = module.solve(script, config);
    if (outcome.error) throw new Error(outcome.error);
    runs += 1;
    elapsed = performance.now() - start;
  }
  return elapsed / runs;
}

const rows = [];
for (const c of cases) {
  const native = nativeMs.get(c.name);
  const wasm = wasmMs(c);
  rows.push({ name: c.name, native, wasm, ratio: wasm / native });
}

const width = Math.max(...rows.map((row) => row.name.length), 8);
const ms = (value) => (value === undefined ? '-' : value.toFixed(4)).padStart(12);
console.log(`${'workload'.padEnd(width)} ${'native ms'.padStart(12)} ${'wasm ms'.padStart(12)} ${'ratio'.padStart(7)}`);
for (const row of rows) {
  const ratio = Number.isFinite(row.ratio) ? row.ratio.toFixed(2) : '-';
  console.log(`${row.name.padEnd(width)} ${ms(row.native)} ${ms(row.wasm)} ${ratio.padStart(7)}`);
}

const families = new Map();
for (const row of rows) {
  const family = row.name.split('/')[0];
  families.set(family, Math.max(families.get(family) ?? 0, Number.isFinite(row.ratio) ? row.ratio : 0));
}
console.log('\nworst ratio per family (target: at most 2)');
for (const [family, worst] of families) {
  console.log(`${family.padEnd(width)} ${worst.toFixed(2).padStart(7)}${worst > 2 ? '  above target' : ''}`);
}
