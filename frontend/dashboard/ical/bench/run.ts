// Reading speed beside ical.js on generated files: npm run -s bench:ics
import ICAL from 'ical.js';
import { parseICalendar } from '../reader';
import { generateCalendar } from './generate';

function timeReads(read: () => unknown, budgetMs = 1500): number {
	read();
	let runs = 0;
	const start = performance.now();
	let elapsed = 0;
	do {
		read();
		runs++;
		elapsed = performance.now() - start;
	} while (elapsed < budgetMs);
	return elapsed / runs;
}

console.log('events   ours ev/s   ical.js ev/s   ratio   ours µs/ev   ical.js µs/ev');
for (const events of [1_000, 5_000, 10_000, 50_000]) {
	const text = generateCalendar(events);
	const ours = timeReads(() => parseICalendar(text));
	const theirs = timeReads(() => ICAL.parse(text));
	const rate = (ms: number) => Math.round((events / ms) * 1000);
	console.log(
		[
			String(events).padStart(6),
			String(rate(ours)).padStart(12),
			String(rate(theirs)).padStart(14),
			(theirs / ours).toFixed(2).padStart(7),
			((ours * 1000) / events).toFixed(2).padStart(12),
			((theirs * 1000) / events).toFixed(2).padStart(15)
		].join(' ')
	);
}
