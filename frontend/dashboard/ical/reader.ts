// Reads an iCalendar text into typed components. Never fails on malformed content:
// unreadable lines are dropped and unreadable values stay the text as written.
// Iterative throughout, so deep nesting costs no stack.
import { contentLineTexts, flattenParam, parseContentLine, unfold } from './content-lines';
import {
	ICalComponent,
	ICalProperty,
	TimezoneRule,
	VAlarm,
	VCalendar,
	VEvent,
	VFreeBusy,
	VJournal,
	VTimezone,
	VTodo
} from './model';
import { decodeValue, type ICalValue } from './values';

interface RawProperty {
	name: string;
	params: ReadonlyMap<string, string>;
	value: string;
}

const NO_PARAMS: ReadonlyMap<string, string> = new Map();

interface RawComponent {
	type: string;
	props: RawProperty[];
	children: RawComponent[];
}

type ValueRule = { type: string; multi?: true };

const REGISTRY = new Map<string, ValueRule>();
function register(type: string, names: string[], multi?: true) {
	for (const name of names) REGISTRY.set(name, multi ? { type, multi } : { type });
}
register('TEXT', [
	'CALSCALE', 'METHOD', 'PRODID', 'VERSION', 'CLASS', 'COMMENT', 'DESCRIPTION', 'LOCATION', 'STATUS',
	'SUMMARY', 'TRANSP', 'TZID', 'TZNAME', 'CONTACT', 'RELATED-TO', 'UID', 'ACTION', 'REQUEST-STATUS'
]);
register('TEXT', ['CATEGORIES', 'RESOURCES'], true);
register('URI', ['ATTACH', 'TZURL', 'URL']);
register('CAL-ADDRESS', ['ATTENDEE', 'ORGANIZER']);
register('INTEGER', ['PERCENT-COMPLETE', 'PRIORITY', 'REPEAT', 'SEQUENCE']);
register('GEO', ['GEO']);
register('DATE-TIME', ['COMPLETED', 'DTEND', 'DUE', 'DTSTART', 'RECURRENCE-ID', 'CREATED', 'DTSTAMP', 'LAST-MODIFIED']);
register('DATE-TIME', ['EXDATE', 'RDATE'], true);
register('DURATION', ['DURATION', 'TRIGGER']);
register('PERIOD', ['FREEBUSY'], true);
register('UTC-OFFSET', ['TZOFFSETFROM', 'TZOFFSETTO']);
register('RECUR', ['RRULE', 'EXRULE']);

/** Splits a list value at every comma that is not escaped; escapes pass through unchanged. */
function splitList(value: string): string[] {
	const pieces: string[] = [];
	let start = 0;
	for (let i = 0; i < value.length; i++) {
		if (value[i] === '\\') i++;
		else if (value[i] === ',') {
			pieces.push(value.slice(start, i));
			start = i + 1;
		}
	}
	pieces.push(value.slice(start));
	return pieces;
}

function buildProperty(raw: RawProperty): ICalProperty {
	const rule = REGISTRY.get(raw.name);
	const explicit = raw.params.get('VALUE')?.toUpperCase();
	const valueType = explicit ? explicit : (rule?.type ?? 'TEXT');
	const tzid = raw.params.get('TZID');
	let value: ICalValue | ICalValue[];
	try {
		value = rule?.multi && valueType !== 'GEO'
			? splitList(raw.value).map((piece) => decodeValue(valueType, piece, tzid))
			: decodeValue(valueType, raw.value, tzid);
	} catch {
		value = raw.value;
	}
	return new ICalProperty(raw.name, raw.params, value, raw.value);
}

/** The raw tree: BEGIN opens, END closes the innermost open component. */
function readTree(unfolded: string): RawComponent[] {
	const root: RawComponent = { type: '', props: [], children: [] };
	const stack: RawComponent[] = [root];
	for (const text of contentLineTexts(unfolded)) {
		const line = parseContentLine(text);
		if (line === null) continue;
		const top = stack[stack.length - 1];
		if (line.name === 'BEGIN') {
			const component: RawComponent = { type: line.value.toUpperCase().trim(), props: [], children: [] };
			top.children.push(component);
			stack.push(component);
		} else if (line.name === 'END') {
			if (stack.length > 1) stack.pop();
		} else if (top !== root) {
			let params = NO_PARAMS;
			if (line.params.size > 0) {
				const flat = new Map<string, string>();
				for (const [name, value] of line.params) flat.set(name, flattenParam(value));
				params = flat;
			}
			top.props.push({ name: line.name, params, value: line.value });
		}
	}
	return root.children;
}

const DROPS_CHILDREN = new Set(['VJOURNAL', 'VFREEBUSY', 'VALARM', 'STANDARD', 'DAYLIGHT']);

function newComponent(type: string): ICalComponent {
	switch (type) {
		case 'VCALENDAR':
			return new VCalendar();
		case 'VEVENT':
			return new VEvent();
		case 'VTODO':
			return new VTodo();
		case 'VTIMEZONE':
			return new VTimezone();
		case 'VJOURNAL':
			return new VJournal();
		case 'VFREEBUSY':
			return new VFreeBusy();
		case 'VALARM':
			return new VAlarm();
		case 'STANDARD':
		case 'DAYLIGHT':
			return new TimezoneRule(type);
		default:
			return new ICalComponent(type);
	}
}

/** Types a raw component and everything under it, with an explicit stack. */
function typeTree(rawTop: RawComponent): ICalComponent {
	const top = newComponent(rawTop.type);
	const pending: [RawComponent, ICalComponent][] = [[rawTop, top]];
	while (pending.length > 0) {
		const [raw, component] = pending.pop()!;
		for (const prop of raw.props) component.addProperty(buildProperty(prop));
		if (DROPS_CHILDREN.has(raw.type)) continue;
		for (const rawChild of raw.children) {
			const child = newComponent(rawChild.type);
			component.addComponent(child);
			pending.push([rawChild, child]);
		}
	}
	return top;
}

/** Reads text that has already been unfolded. */
export function readUnfolded(unfolded: string): VCalendar {
	const tops = readTree(unfolded);
	const calendar = tops.find((raw) => raw.type === 'VCALENDAR');
	if (calendar) return typeTree(calendar) as VCalendar;
	const result = new VCalendar();
	for (const raw of tops) result.addComponent(typeTree(raw));
	return result;
}

export function parseICalendar(text: string): VCalendar {
	if (typeof text !== 'string') throw new TypeError('El calendario a leer no es un texto');
	return readUnfolded(unfold(text));
}
