// Calendar import benchmark: npm run -s bench:ics
//
// 1. Reading beside ical.js on generated files, the same work on both sides: ical.js's
//    parse decodes every property value into its JSON form, so ours reads the file and
//    then decodes every property value of every component as well.
// 2. The import dialog in the real program (e2e/bench/ics-dialog.mjs, driven through
//    WebKitWebDriver on a build in ../out): list shown, one toggle, import stored, each
//    against its floor, and the longest time the page went without a frame while reading
//    and listing and while importing, with the targets. Left out, with a note, when there is
//    no build.
//
//   ICS_DIALOG=0   only the reading figures
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import ICAL from 'ical.js';
import type { ICalComponent } from '../model';
import { parseICalendar, parseICalendarBytes } from '../reader';
import { generateCalendar } from '../sample-calendar';

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Median of runs of one read, after a warm-up, spending about `budgetMs`. */
function timeReads(read: () => unknown, budgetMs = 1500): number {
	read();
	const times: number[] = [];
	const start = performance.now();
	do {
		const t0 = performance.now();
		read();
		times.push(performance.now() - t0);
	} while (performance.now() - start < budgetMs || times.length < 5);
	return median(times);
}

/** Touches every property's typed value, so nothing is left for later. */
function decodeAll(component: ICalComponent): number {
	let values = 0;
	for (const property of component.properties) if (property.value !== undefined) values++;
	for (const child of component.components) values += decodeAll(child);
	return values;
}

const readFully = (text: string) => decodeAll(parseICalendar(text));

console.log(`load average ${loadavg().map((n) => n.toFixed(1)).join(' ')} on 8 cores shared with other work: figures are noisy`);
console.log('\nReading, every property value decoded on both sides (medians)');
console.log('events   ours ms   ical.js ms   ical.js / ours');
for (const events of [1_000, 2_000, 5_000, 20_000]) {
	const text = generateCalendar(events);
	const ours = timeReads(() => readFully(text));
	const theirs = timeReads(() => ICAL.parse(text));
	console.log([String(events).padStart(6), ours.toFixed(1).padStart(9), theirs.toFixed(1).padStart(12), (theirs / ours).toFixed(2).padStart(16)].join(' '));
}

const SIZES = [100, 2_000, 20_000];
// The floor of "list shown": what the program itself does first with the file's bytes, read in node
// between the dialog's runs on the same file, so both sides see the same load.
const texts = Object.fromEntries(SIZES.map((n) => [n, generateCalendar(n)]));
const bytesOf = Object.fromEntries(SIZES.map((n) => [n, new TextEncoder().encode(texts[n])]));
const parseSamples: Record<number, number[]> = Object.fromEntries(SIZES.map((n) => [n, []]));
const timeParse = (n: number) => parseSamples[n].push(timeReads(() => parseICalendarBytes(bytesOf[n]), 300));
const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const program = process.env.ZELBORA_BIN ?? join(root, 'out', 'shell', 'zelbora');
const dialogBench = join(root, 'e2e', 'bench', 'ics-dialog.mjs');

if (process.env.ICS_DIALOG === '0') {
	for (const n of SIZES) timeParse(n);
	console.log(`\nThe reader on the file's bytes, as the program reads it: ${SIZES.map((n) => `${n} events ${parseSamples[n][0].toFixed(2)} ms`).join(', ')}`);
	process.exit(0);
}
if (!existsSync(program)) {
	console.log(`\nNo build at ${program}: run scripts/build.sh for the dialog figures.`);
	process.exit(0);
}

const folder = await mkdtemp(join(tmpdir(), 'zelbora-ics-bench-'));
try {
	const files: Record<number, string> = {};
	for (const n of SIZES) {
		files[n] = join(folder, `calendario-${n}.ics`);
		await writeFile(files[n], texts[n]);
	}
	const output = await new Promise<string>((done, fail) => {
		const child = spawn(process.execPath, [dialogBench], {
			cwd: join(root, 'e2e'),
			env: { ...process.env, ICS_FILES: JSON.stringify(files), ICS_PAIRED: '1' },
			stdio: ['pipe', 'pipe', 'inherit']
		});
		let out = '';
		let pending = '';
		child.stdout.on('data', (chunk) => {
			out += chunk;
			pending += chunk;
			let end;
			while ((end = pending.indexOf('\n')) !== -1) {
				const line = pending.slice(0, end);
				pending = pending.slice(end + 1);
				const turn = /^paired (\d+)$/.exec(line);
				if (!turn) continue;
				timeParse(Number(turn[1]));
				child.stdin.write('go\n');
			}
		});
		child.on('error', fail);
		child.on('exit', (code) => (code === 0 ? done(out) : fail(new Error(`the dialog benchmark ended with ${code}`))));
	});
	type Figures = {
		laidOutMs: number;
		drawnMs: number;
		idleFrameMs: number;
		toggleMs: number;
		changeDrawnMs: number;
		storedMs: number;
		floorMs: number;
		shownGapMs: number;
		importGapMs: number;
	};
	const figures = JSON.parse(output.trim().split('\n').at(-1)!) as Record<number, Figures>;
	const parseMs = Object.fromEntries(SIZES.map((n) => [n, median(parseSamples[n])]));

	console.log('\nImport dialog in the real program (medians, ms; parse in node timed between the dialog\'s runs).');
	console.log('List shown: from the drop of the file to its entries');
	console.log('laid out in the page, and to the frame after that (drawn); idle frame: the page\'s frame interval at rest;');
	console.log('change drawn: a click on one entry until the frame after it, the floor of "shown drawn".');
	console.log('Floor of the import: one bridge call handing the store the same list, until the store file holds it.');
	console.log('Longest gap: the most time between two frames of the page, worst run, while the file was read and');
	console.log('listed (drop to drawn) and while it was imported (click to stored and the dialog gone).');
	console.log('events   parse in node   shown laid out   shown drawn   idle frame   change drawn   toggle   imported+stored   floor   longest gap shown   longest gap import');
	const cell = (value: number, width: number) => value.toFixed(value < 10 ? 2 : 1).padStart(width);
	for (const n of SIZES) {
		const f = figures[n];
		console.log(
			[
				String(n).padStart(6),
				cell(parseMs[n], 15),
				cell(f.laidOutMs, 16),
				cell(f.drawnMs, 13),
				cell(f.idleFrameMs, 12),
				cell(f.changeDrawnMs, 14),
				cell(f.toggleMs, 8),
				cell(f.storedMs, 17),
				cell(f.floorMs, 7),
				cell(f.shownGapMs, 19),
				cell(f.importGapMs, 20)
			].join(' ')
		);
	}
	const [small, mid, large] = SIZES.map((n) => figures[n]);
	const ratios: [string, number, number][] = [
		['list shown (drawn) for 2,000 / parse of that file in node', mid.drawnMs / parseMs[2_000], 5],
		['list shown (laid out) for 2,000 / parse of that file in node', mid.laidOutMs / parseMs[2_000], 5],
		['toggle at 2,000 / toggle at 100', mid.toggleMs / small.toggleMs, 2],
		['2,000 imported and stored / one set + one store write of that list', mid.storedMs / mid.floorMs, 2],
		['list shown (drawn): 20,000 / 2,000', large.drawnMs / mid.drawnMs, 12],
		['toggle: 20,000 / 2,000', large.toggleMs / mid.toggleMs, 12],
		['imported and stored: 20,000 / 2,000', large.storedMs / mid.storedMs, 12]
	];
	const gaps: [string, number, number][] = [
		['longest frame gap while 20,000 are read and listed', large.shownGapMs, 100],
		['longest frame gap while 2,000 are read and listed', mid.shownGapMs, 100],
		['longest frame gap while 2,000 are imported', mid.importGapMs, 100]
	];
	console.log('\nTargets');
	for (const [name, ratio, limit] of ratios) {
		console.log(`${ratio <= limit ? 'met ' : 'MISS'}  ${name}: ${ratio.toFixed(2)}× (target ≤ ${limit}×)`);
	}
	for (const [name, ms, limit] of gaps) {
		console.log(`${ms <= limit ? 'met ' : 'MISS'}  ${name}: ${ms.toFixed(1)} ms (target ≤ ${limit} ms; idle frame ${mid.idleFrameMs.toFixed(1)} ms)`);
	}
} finally {
	await rm(folder, { recursive: true, force: true });
}
