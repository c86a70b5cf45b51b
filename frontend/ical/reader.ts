// Reads an iCalendar text into typed components. Never fails on malformed content:
// unreadable lines are dropped and unreadable values stay the text as written.
// One pass with an explicit stack, so deep nesting costs no call stack.
import { contentLineTexts, flattenParam, parseContentLine, unfold, unfoldedText } from './content-lines';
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

const NO_PARAMS: ReadonlyMap<string, string> = new Map();
/** Components that keep their properties but none of their sub-components. */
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

/** An open component; null while inside one whose sub-components are dropped. */
type Open = ICalComponent | null;

/** Reads text that has already been unfolded. */
export function readUnfolded(unfolded: string): VCalendar {
	const tops: ICalComponent[] = [];
	// The root entry stands at the bottom of the stack; properties there are dropped.
	const ROOT = new ICalComponent('');
	const stack: Open[] = [ROOT];
	for (const text of contentLineTexts(unfolded)) {
		const line = parseContentLine(text);
		if (line === null) continue;
		const top = stack[stack.length - 1];
		if (line.name === 'BEGIN') {
			if (top === null || DROPS_CHILDREN.has(top.type)) {
				stack.push(null);
				continue;
			}
			const component = newComponent(line.value.toUpperCase().trim());
			if (top === ROOT) tops.push(component);
			else top.addComponent(component);
			stack.push(component);
		} else if (line.name === 'END') {
			if (stack.length > 1) stack.pop();
		} else if (top !== null && top !== ROOT) {
			let params = NO_PARAMS;
			if (line.params.size > 0) {
				const flat = new Map<string, string>();
				for (const [name, value] of line.params) flat.set(name, flattenParam(value));
				params = flat;
			}
			top.addProperty(new ICalProperty(line.name, params, line.value));
		}
	}
	const calendar = tops.find((component) => component.type === 'VCALENDAR');
	if (calendar) return calendar as VCalendar;
	const result = new VCalendar();
	for (const component of tops) result.addComponent(component);
	return result;
}

export function parseICalendar(text: string): VCalendar {
	if (typeof text !== 'string') throw new TypeError('El calendario a leer no es un texto');
	return readUnfolded(unfold(text));
}

/** Reads a calendar file's bytes. */
export function parseICalendarBytes(bytes: Uint8Array): VCalendar {
	return readUnfolded(unfoldedText(bytes));
}
