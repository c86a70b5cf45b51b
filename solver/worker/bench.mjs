// Times the WebAssembly solver on the native benchmark's workloads and prints its
// times beside the native ones. Not a test: it only reports figures.
//
//   node solver/worker/bench.mjs [BUILD_DIR] [--filter TEXT] [--repetitions N]
//
// BUILD_DIR (default out/) holds solver/solver_bench and solver/solver_bench_cases;
// the module is solver/worker/generated/solver.wasm. The two sides take turns per
// workload and repetition (which goes first alternates too), so a neighbour's load
// that drifts during the run falls on both alike; each figure is the median of the
// repetitions, with their spread. Target: ratio at most 2 everywhere.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import createSolverModule from './generated/solver.js';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : fallback;
};
const filter = option('--filter', '');
const repetitions = Number(option('--repetitions', 5));
const buildDir = resolve(args[0] ?? fileURLToPath(new URL('../../out', import.meta.url)));
const MIN_SECONDS = 0.2;
const MIN_RUNS = 3;

const cases = JSON.parse(
  execFileSync(`${buildDir}/solver/solver_bench_cases`, { encoding: 'utf8', maxBuffer: 1 << 26 }),
).filter((c) => c.name.includes(filter));

const escapeRegex = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// One native measurement of one workload: its own process, timed by the benchmark library.
function nativeMs(name) {
  const run = JSON.parse(
    execFileSync(
      `${buildDir}/solver/solver_bench`,
      ['--benchmark_format=json', `--benchmark_min_time=${MIN_SECONDS}`, `--benchmark_filter=^${escapeRegex(name)}$`],
      { encoding: 'utf8', maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'inherit'] },
    ),
  );
  const [benchmark] = run.benchmarks;
  if (!benchmark) throw new Error(`the native benchmark has no workload ${name}`);
  return benchmark.real_time;
}

const module = await createSolverModule({
  wasmBinary: readFileSync(new URL('./generated/solver.wasm', import.meta.url)),
});

// One WebAssembly measurement: a warm-up solve, as the native side does, then solves for at least MIN_SECONDS.
function wasmMs({ script, config }) {
  module.solve(script, config);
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

const times = new Map(cases.map((c) => [c.name, { native: [], wasm: [] }]));
for (let repetition = 0; repetition < repetitions; repetition++) {
  cases.forEach((c, index) => {
    const sides = [
      ['native', () => nativeMs(c.name)],
      ['wasm', () => wasmMs(c)],
    ];
    if ((repetition + index) % 2) sides.reverse();
    for (const [side, measure] of sides) times.get(c.name)[side].push(measure());
  });
  console.error(`repetition ${repetition + 1} of ${repetitions} done`);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
// Spread: the largest and smallest repetition as a share of the median, e.g. "-3 +8 %".
const spread = (values) => {
  const m = median(values);
  const percent = (value) => Math.round(((value - m) / m) * 100);
  return `${percent(Math.min(...values))} +${percent(Math.max(...values))} %`;
};

const rows = cases.map(({ name }) => {
  const { native, wasm } = times.get(name);
  return { name, native: median(native), wasm: median(wasm), nativeSpread: spread(native), wasmSpread: spread(wasm) };
});

const width = Math.max(...rows.map((row) => row.name.length), 8);
const ms = (value) => value.toFixed(4).padStart(12);
console.log(`medians of ${repetitions} interleaved repetitions; spread: slowest and fastest against the median`);
console.log(
  `${'workload'.padEnd(width)} ${'native ms'.padStart(12)} ${'spread'.padStart(12)} ${'wasm ms'.padStart(12)} ${'spread'.padStart(12)} ${'ratio'.padStart(7)}`,
);
for (const row of rows) {
  console.log(
    `${row.name.padEnd(width)} ${ms(row.native)} ${row.nativeSpread.padStart(12)} ${ms(row.wasm)} ${row.wasmSpread.padStart(12)} ${(row.wasm / row.native).toFixed(2).padStart(7)}`,
  );
}

const families = new Map();
for (const row of rows) {
  const family = row.name.split('/')[0];
  families.set(family, Math.max(families.get(family) ?? 0, row.wasm / row.native));
}
console.log('\nworst ratio of medians per family (target: at most 2)');
for (const [family, worst] of families) {
  console.log(`${family.padEnd(width)} ${worst.toFixed(2).padStart(7)}${worst > 2 ? '  above target' : ''}`);
}
