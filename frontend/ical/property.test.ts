// Whatever a file holds, reading it ends with a result whose entries can be stored and shown.
// ICS_PROPERTY_RUNS raises the number of generated inputs per property for a longer search.
import { readFileSync } from 'node:fs';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { toScheduleEvent, type ImportCandidate } from './mapping';
import { unfold, unfoldedText } from './content-lines';
import { readIcsBytes } from './read-file';

const numRuns = Number(process.env.ICS_PROPERTY_RUNS) || 200;
const encoder = new TextEncoder();
const TIME = /^([01]\d|2[0-3]):[0-5]\d$/;
const DATE = /^\d{4}-\d{2}-\d{2}$/;

const hasLoneSurrogate = (text: string) => text.isWellFormed?.() === false;
const isCalendarDate = (text: string) => {
	if (!DATE.test(text)) return false;
	const [y, m, d] = text.split('-').map(Number);
	// setFullYear: the constructor reads years 0-99 as 1900-1999, which the reader does not.
	const date = new Date(2000, 0, 1);
	date.setFullYear(y, m - 1, d);
	return date.getFullYear() === y && date.getMonth() === m - 1 && date.getDate() === d;
};

function checkCandidate(candidate: ImportCandidate) {
	expect(JSON.stringify(candidate)).not.toContain('NaN');
	if (candidate.daysOfWeek !== undefined) {
		expect(candidate.daysOfWeek.length).toBeGreaterThan(0);
		expect(new Set(candidate.daysOfWeek).size).toBe(candidate.daysOfWeek.length);
		for (const day of candidate.daysOfWeek) expect(day >= 1 && day <= 7 && Number.isInteger(day)).toBe(true);
	} else {
		expect(isCalendarDate(candidate.date ?? '')).toBe(true);
	}
	for (const time of [candidate.startTime, candidate.endTime]) if (time !== undefined) expect(time).toMatch(TIME);
	for (const options of [true, false].map((flag) => ({ includeLocation: flag, includeDescription: true }))) {
		const event = toScheduleEvent(candidate, options);
		expect(JSON.stringify(event)).not.toContain('NaN');
		if (event.description !== undefined) {
			expect(event.description.length).toBeLessThanOrEqual(500);
			expect(hasLoneSurrogate(event.description)).toBe(false);
		}
	}
}

function checkBytes(bytes: Uint8Array) {
	const result = readIcsBytes(bytes, 2026);
	if ('candidates' in result) result.candidates.forEach(checkCandidate);
	else expect(typeof result.error).toBe('string');
}

const NAMES = ['BEGIN', 'END', 'UID', 'SUMMARY', 'DTSTART', 'DTEND', 'RRULE', 'DESCRIPTION', 'LOCATION', 'RECURRENCE-ID', 'EXDATE', 'X-A'];
const VALUES = [
	'VEVENT', 'VCALENDAR', 'VALARM', '20260302T083000', '20260302T083000Z', '20260302', '20261399T999999', '20240229',
	'FREQ=WEEKLY;BYDAY=MO,WE', 'FREQ=WEEKLY', 'FREQ=YEARLY', 'FREQ=WEEKLY;BYDAY=XX,1FR', 'ev 1', 'Clase\\, grupo\\n2', '😀'.repeat(300), ''
];
const contentLine = fc.record({
	name: fc.constantFrom(...NAMES),
	param: fc.option(fc.constantFrom(';TZID=America/Santiago', ';VALUE=DATE', ';VALUE=DATE-TIME', ';X="a:b",c', ';VALUE=PERIOD'), { nil: '' }),
	value: fc.oneof(fc.constantFrom(...VALUES), fc.string({ maxLength: 20 })),
	fold: fc.boolean()
});
const generatedFile = fc.array(contentLine, { maxLength: 40 }).map((lines) =>
	['BEGIN:VCALENDAR', ...lines.map(({ name, param, value, fold }) => {
		const line = `${name}${param}:${value}`;
		return fold && line.length > 3 ? `${line.slice(0, 3)}\r\n ${line.slice(3)}` : line;
	}), 'END:VCALENDAR'].join('\r\n')
);

const fixtures = ['weekly-class.ics', 'mixed-export.ics', 'bom-folds.ics'].map(
	(name) => new Uint8Array(readFileSync(new URL(`./fixtures/${name}`, import.meta.url)))
);
const mutatedFixture = fc
	.tuple(fc.constantFrom(...fixtures), fc.array(fc.tuple(fc.nat(), fc.integer({ min: 0, max: 255 })), { maxLength: 12 }), fc.nat())
	.map(([bytes, edits, cut]) => {
		const copy = bytes.slice(0, Math.max(1, cut % (bytes.length + 1)) || bytes.length);
		for (const [at, byte] of edits) copy[at % copy.length] = byte;
		return copy;
	});

describe('reading never fails and yields storable entries', () => {
	it.each([
		['random bytes', fc.uint8Array({ maxLength: 400 })],
		['random text', fc.string({ unit: 'grapheme', maxLength: 300 }).map((text) => encoder.encode(text))],
		['generated content lines', generatedFile.map((text) => encoder.encode(text))],
		['mutated fixtures', mutatedFixture]
	] as [string, fc.Arbitrary<Uint8Array>][])('%s', (_, bytes) => {
		fc.assert(fc.property(bytes, (input) => checkBytes(input)), { numRuns });
	});

	it('200,000 nested components end with a result', () => {
		const text = 'BEGIN:VCALENDAR\n' + 'BEGIN:VEVENT\nUID:x\nDTSTART:20260401\n'.repeat(200_000);
		expect(readIcsBytes(encoder.encode(text), 2026)).toHaveProperty('candidates');
	}, 60_000);

	it('30 MB of random text ends with a result', () => {
		const bytes = new Uint8Array(30 * 1024 * 1024);
		let seed = 7;
		for (let i = 0; i < bytes.length; i++) {
			seed = (seed * 1103515245 + 12345) >>> 0;
			bytes[i] = 32 + ((seed >>> 16) % 95) || 10;
			if ((seed & 0x3f) === 0) bytes[i] = 10;
		}
		expect(readIcsBytes(bytes, 2026)).toEqual({ error: 'No se encontraron eventos en el archivo', skipped: { noUid: 0, noDate: 0 } });
	}, 60_000);
});

describe('unfolding bytes', () => {
	it('gives the text that unfolding the decoded text gives', () => {
		const pieces = fc.constantFrom('a', 'é', '😀', '\r', '\n', '\r\n', ' ', '\t', ':', '\n ', '\r\n\t', '\r\r\n');
		fc.assert(
			fc.property(fc.array(pieces, { maxLength: 60 }).map((parts) => parts.join('')), (text) => {
				expect(unfoldedText(encoder.encode(text))).toBe(unfold(text));
			}),
			{ numRuns }
		);
	});

	it('joins folds put anywhere between bytes, inside a character too', () => {
		const text = 'Cálculo 😀 avanzado\r\nSUMMARY:ñ';
		const bytes = encoder.encode(text);
		// Not between the CR and LF of a break, which would make that break two.
		const folds = fc.uniqueArray(fc.integer({ min: 1, max: bytes.length - 1 }).filter((at) => bytes[at] !== 0x0a), { maxLength: 6 });
		const breaks = fc.constantFrom('\r\n ', '\n\t', '\r ');
		fc.assert(
			fc.property(folds, breaks, (at, fold) => {
				const sorted = [...at].sort((a, b) => a - b);
				const parts = sorted.map((end, i) => bytes.subarray(sorted[i - 1] ?? 0, end));
				parts.push(bytes.subarray(sorted.at(-1) ?? 0));
				const folded = new Uint8Array(parts.flatMap((part, i) => [...(i > 0 ? encoder.encode(fold) : []), ...part]));
				expect(unfoldedText(folded)).toBe(text.replace('\r\n', '\n'));
			}),
			{ numRuns }
		);
	});
});
