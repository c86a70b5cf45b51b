// ical.js, a widely used reader, must see the same events in the benchmark's files.
import ICAL from 'ical.js';
import { describe, expect, it } from 'vitest';
import { generateCalendar } from './sample-calendar';
import { parseICalendar } from './reader';
import type { ICalDate, ICalDateTime } from './values';

const pad = (n: number) => String(n).padStart(2, '0');
const isoText = (v: ICalDate | ICalDateTime) =>
	`${v.year}-${pad(v.month)}-${pad(v.day)}` + (v.type === 'date-time' ? `T${pad(v.hour)}:${pad(v.minute)}:${pad(v.second)}${v.utc ? 'Z' : ''}` : '');

describe('reader and ical.js agree', () => {
	it.each([1, 250, 1000])('on %i generated events', (count) => {
		const text = generateCalendar(count);
		const ours = parseICalendar(text).events.map((e) => [e.uid, e.summary, isoText(e.dtstart!)]);
		const [, , components] = ICAL.parse(text) as [string, unknown[], [string, [string, unknown, string, string][], unknown[]][]];
		const theirs = components
			.filter(([name]) => name === 'vevent')
			.map(([, props]) => ['uid', 'summary', 'dtstart'].map((wanted) => props.find(([name]) => name === wanted)![3]));
		expect(ours).toEqual(theirs);
		expect(ours).toHaveLength(count);
	});
});
