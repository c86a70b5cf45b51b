// The iCalendar object model: properties with typed values and the typed components.
import {
	decodeValue,
	type ICalDate,
	type ICalDateTime,
	type ICalDuration,
	type ICalGeo,
	type ICalPeriod,
	type ICalRecur,
	type ICalUtcOffset,
	type ICalValue
} from './values';

type Scalar = ICalValue | undefined;

type ValueRule = { type: string; multi?: true };

/** Each known property's default value type, and whether it holds a comma-separated list. */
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

function decodeProperty(name: string, params: ReadonlyMap<string, string>, raw: string): ICalValue | ICalValue[] {
	const rule = REGISTRY.get(name);
	const plain = params.size === 0;
	const explicit = plain ? undefined : params.get('VALUE')?.toUpperCase();
	const valueType = explicit ? explicit : (rule?.type ?? 'TEXT');
	const tzid = plain ? undefined : params.get('TZID');
	try {
		return rule?.multi && valueType !== 'GEO'
			? splitList(raw).map((piece) => decodeValue(valueType, piece, tzid))
			: decodeValue(valueType, raw, tzid);
	} catch {
		return raw;
	}
}

export class ICalProperty {
	readonly name: string;
	// Typed on first read: most properties of a large file are never looked at.
	#value: ICalValue | ICalValue[] | undefined;

	constructor(
		name: string,
		readonly params: ReadonlyMap<string, string>,
		/** The text as written. */
		readonly rawValue: string
	) {
		// Look-ups compare upper-cased names, so a property made in code is found as one read from a file.
		this.name = name.toUpperCase();
	}

	/** The typed value, the list of them for a multi-valued property, or the text when decoding failed. */
	get value(): ICalValue | ICalValue[] {
		return (this.#value ??= decodeProperty(this.name, this.params, this.rawValue));
	}

	get scalar(): Scalar {
		return Array.isArray(this.value) ? this.value[0] : this.value;
	}

	get list(): ICalValue[] {
		return Array.isArray(this.value) ? [...this.value] : [this.value];
	}

	get text(): string | undefined {
		const scalar = this.scalar;
		return typeof scalar === 'string' ? scalar : undefined;
	}

	get number(): number | undefined {
		const scalar = this.scalar;
		return typeof scalar === 'number' ? scalar : undefined;
	}

	get boolean(): boolean | undefined {
		const scalar = this.scalar;
		return typeof scalar === 'boolean' ? scalar : undefined;
	}
}

function typed<T extends { type: string }>(value: Scalar, type: T['type'], otherType?: T['type']): T | undefined {
	return typeof value === 'object' && (value.type === type || value.type === otherType) ? (value as unknown as T) : undefined;
}

/** Up to this many properties, a look-up by name reads them in order rather than building an index. */
const SMALL_COMPONENT = 24;

export class ICalComponent {
	readonly type: string;
	readonly properties: ICalProperty[] = [];
	readonly components: ICalComponent[] = [];
	// Built on the first look-up by name in a component with many properties, so reading a
	// file does not pay for it; a small component is searched in order instead.
	#index: Map<string, ICalProperty[]> | undefined;

	constructor(type: string) {
		this.type = type.toUpperCase();
	}

	addProperty(property: ICalProperty): void {
		this.properties.push(property);
		if (this.#index) ICalComponent.indexInto(this.#index, property);
	}

	private static indexInto(index: Map<string, ICalProperty[]>, property: ICalProperty) {
		const named = index.get(property.name);
		if (named) named.push(property);
		else index.set(property.name, [property]);
	}

	private named(name: string): ICalProperty[] | undefined {
		if (!this.#index) {
			this.#index = new Map();
			for (const property of this.properties) ICalComponent.indexInto(this.#index, property);
		}
		return this.#index.get(name);
	}

	addComponent(component: ICalComponent): void {
		this.components.push(component);
	}

	getProperty(name: string): ICalProperty | undefined {
		const wanted = name.toUpperCase();
		if (this.#index || this.properties.length > SMALL_COMPONENT) return this.named(wanted)?.[0];
		for (const property of this.properties) if (property.name === wanted) return property;
		return undefined;
	}

	getProperties(name: string): ICalProperty[] {
		const wanted = name.toUpperCase();
		if (this.#index || this.properties.length > SMALL_COMPONENT) return [...(this.named(wanted) ?? [])];
		return this.properties.filter((property) => property.name === wanted);
	}

	getValue(name: string): Scalar {
		return this.getProperty(name)?.scalar;
	}

	getValues(name: string): ICalValue[] {
		return this.getProperty(name)?.list ?? [];
	}

	getComponents(type: string): ICalComponent[] {
		const wanted = type.toUpperCase();
		return this.components.filter((component) => component.type === wanted);
	}

	protected text(name: string): string | undefined {
		return this.getProperty(name)?.text;
	}

	protected number(name: string): number | undefined {
		return this.getProperty(name)?.number;
	}

	protected dateTime(name: string): ICalDateTime | undefined {
		return typed<ICalDateTime>(this.getValue(name), 'date-time');
	}

	protected date(name: string): ICalDate | ICalDateTime | undefined {
		return typed<ICalDate | ICalDateTime>(this.getValue(name), 'date', 'date-time');
	}

	protected durationValue(): ICalDuration | undefined {
		return typed<ICalDuration>(this.getValue('DURATION'), 'duration');
	}

	protected geoValue(): ICalGeo | undefined {
		return typed<ICalGeo>(this.getValue('GEO'), 'geo');
	}

	protected allValues(name: string): ICalValue[] {
		return this.getProperties(name).flatMap((property) => property.list);
	}

	protected recurrenceRules(): ICalRecur[] {
		const rules: ICalRecur[] = [];
		for (const property of this.getProperties('RRULE')) {
			const rule = typed<ICalRecur>(property.scalar, 'recur');
			if (rule) rules.push(rule);
		}
		return rules;
	}

	get attendees(): ICalProperty[] {
		return this.getProperties('ATTENDEE');
	}

	get categories(): ICalValue[] {
		return this.getValues('CATEGORIES');
	}
}

/** The parts that events, to-dos and journals share. */
abstract class ScheduledComponent extends ICalComponent {
	get uid() {
		return this.text('UID');
	}
	get summary() {
		return this.text('SUMMARY');
	}
	get status() {
		return this.text('STATUS');
	}
	get klass() {
		return this.text('CLASS');
	}
	get url() {
		return this.text('URL');
	}
	get organizer() {
		return this.text('ORGANIZER');
	}
	get sequence() {
		return this.number('SEQUENCE');
	}
	get dtstamp() {
		return this.dateTime('DTSTAMP');
	}
	get created() {
		return this.dateTime('CREATED');
	}
	get lastModified() {
		return this.dateTime('LAST-MODIFIED');
	}
	get dtstart() {
		return this.date('DTSTART');
	}
	get rrules() {
		return this.recurrenceRules();
	}
}

export class VAlarm extends ICalComponent {
	constructor() {
		super('VALARM');
	}
	get action() {
		return this.text('ACTION');
	}
	get description() {
		return this.text('DESCRIPTION');
	}
	get summary() {
		return this.text('SUMMARY');
	}
	get repeat() {
		return this.number('REPEAT');
	}
	get trigger(): ICalDuration | ICalDateTime | undefined {
		return typed<ICalDuration | ICalDateTime>(this.getValue('TRIGGER'), 'duration', 'date-time');
	}
	get duration() {
		return this.durationValue();
	}
}

export class VEvent extends ScheduledComponent {
	constructor() {
		super('VEVENT');
	}
	get description() {
		return this.text('DESCRIPTION');
	}
	get location() {
		return this.text('LOCATION');
	}
	get transp() {
		return this.text('TRANSP');
	}
	get priority() {
		return this.number('PRIORITY');
	}
	get dtend() {
		return this.date('DTEND');
	}
	get recurrenceId() {
		return this.date('RECURRENCE-ID');
	}
	get duration() {
		return this.durationValue();
	}
	get geo() {
		return this.geoValue();
	}
	get comments() {
		return this.getProperties('COMMENT');
	}
	get contacts() {
		return this.getProperties('CONTACT');
	}
	get exdates() {
		return this.allValues('EXDATE');
	}
	get rdates() {
		return this.allValues('RDATE');
	}
	get alarms() {
		return this.getComponents('VALARM') as VAlarm[];
	}
}

export class VTodo extends ScheduledComponent {
	constructor() {
		super('VTODO');
	}
	get description() {
		return this.text('DESCRIPTION');
	}
	get location() {
		return this.text('LOCATION');
	}
	get priority() {
		return this.number('PRIORITY');
	}
	get percentComplete() {
		return this.number('PERCENT-COMPLETE');
	}
	get completed() {
		return this.dateTime('COMPLETED');
	}
	get due() {
		return this.date('DUE');
	}
	get duration() {
		return this.durationValue();
	}
	get geo() {
		return this.geoValue();
	}
	get alarms() {
		return this.getComponents('VALARM') as VAlarm[];
	}
}

export class VJournal extends ScheduledComponent {
	constructor() {
		super('VJOURNAL');
	}
	get descriptions() {
		return this.getProperties('DESCRIPTION');
	}
}

export class VFreeBusy extends ICalComponent {
	constructor() {
		super('VFREEBUSY');
	}
	get uid() {
		return this.text('UID');
	}
	get organizer() {
		return this.text('ORGANIZER');
	}
	get url() {
		return this.text('URL');
	}
	get comment() {
		return this.text('COMMENT');
	}
	get dtstamp() {
		return this.dateTime('DTSTAMP');
	}
	get dtstart() {
		return this.dateTime('DTSTART');
	}
	get dtend() {
		return this.dateTime('DTEND');
	}
	get freebusyProperties() {
		return this.getProperties('FREEBUSY');
	}
	get periods(): ICalPeriod[] {
		return this.allValues('FREEBUSY').flatMap((value) => typed<ICalPeriod>(value, 'period') ?? []);
	}
}

/** STANDARD and DAYLIGHT, the two kinds of time-zone rule. */
export class TimezoneRule extends ICalComponent {
	get dtstart() {
		return this.dateTime('DTSTART');
	}
	get tzoffsetfrom() {
		return typed<ICalUtcOffset>(this.getValue('TZOFFSETFROM'), 'utc-offset');
	}
	get tzoffsetto() {
		return typed<ICalUtcOffset>(this.getValue('TZOFFSETTO'), 'utc-offset');
	}
	get tzname() {
		return this.text('TZNAME');
	}
	get rrule(): ICalRecur | undefined {
		return this.recurrenceRules()[0];
	}
}

export class VTimezone extends ICalComponent {
	constructor() {
		super('VTIMEZONE');
	}
	get tzid() {
		return this.text('TZID');
	}
	get tzurl() {
		return this.text('TZURL');
	}
	get lastModified() {
		return this.dateTime('LAST-MODIFIED');
	}
	get standardRules() {
		return this.getComponents('STANDARD') as TimezoneRule[];
	}
	get daylightRules() {
		return this.getComponents('DAYLIGHT') as TimezoneRule[];
	}
}

export class VCalendar extends ICalComponent {
	constructor() {
		super('VCALENDAR');
	}
	get version() {
		return this.text('VERSION');
	}
	get prodid() {
		return this.text('PRODID');
	}
	get calscale() {
		return this.text('CALSCALE');
	}
	get method() {
		return this.text('METHOD');
	}
	get events() {
		return this.getComponents('VEVENT') as VEvent[];
	}
	get todos() {
		return this.getComponents('VTODO') as VTodo[];
	}
	get journals() {
		return this.getComponents('VJOURNAL') as VJournal[];
	}
	get freebusys() {
		return this.getComponents('VFREEBUSY') as VFreeBusy[];
	}
	get timezones() {
		return this.getComponents('VTIMEZONE') as VTimezone[];
	}
	getByUid(uid: string): VEvent | VTodo | VJournal | undefined {
		return this.events.find((c) => c.uid === uid) ?? this.todos.find((c) => c.uid === uid) ?? this.journals.find((c) => c.uid === uid);
	}
	getTimezone(tzid: string): VTimezone | undefined {
		return this.timezones.find((zone) => zone.tzid === tzid);
	}
}
