// Tries a calendar file by hand: npm run -s ics:preview -- file.ics
// Prints what the import dialog would show and store, as JSON.
import { readFileSync, statSync } from 'node:fs';
import { basename } from 'node:path';
import { toScheduleEvent } from './mapping';
import { readIcsFile, skippedLine } from './read-file';

const path = process.argv[2];
if (!path) {
	console.error('uso: npm run -s ics:preview -- archivo.ics');
	process.exit(2);
}
const name = basename(path);
const result = await readIcsFile({ name, size: statSync(path).size, content: () => new Uint8Array(readFileSync(path)) }, new Date().getFullYear());
const candidates = 'candidates' in result ? result.candidates : [];
const count = candidates.length;
const plural = count === 1 ? '' : 's';
console.log(
	JSON.stringify(
		{
			heading: `${count} evento${plural} encontrado${plural}`,
			error: 'error' in result ? result.error : '',
			skipped: result.skipped ? skippedLine(result.skipped) : '',
			candidates,
			events: candidates.map((c) => toScheduleEvent(c, { includeLocation: true, includeDescription: true }))
		},
		null,
		2
	)
);
