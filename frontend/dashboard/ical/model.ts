// The iCalendar object model: properties with typed values and the typed components.
import type {
	ICalDate,
	ICalDateTime,
	ICalDuration,
	ICalGeo,
	ICalPeriod,
	ICalRecur,
	ICalUtcOffset,
	ICalValue
} from './values';

type Scalar = ICalValue | undefined;

export class ICalProperty {
	constructor(
		readonly name: string,
		readonly params: ReadonlyMap<string, string>,
		/** The typed value, the list of them for a multi-valued property, or the text when decoding failed. */
		readonly value: ICalValue | ICalValue[],
		readonly rawValue: string
	) {}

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

function typed<T extends { type: string }>(value: Scalar, ...types: T['type'][]): T | undefined {
	return typeof value === 'object' && (types as string[]).includes(value.type)
		? (value as T)
		: undefined;
}

export class ICalComponent {
	readonly type: string;
	readonly properties: ICalProperty[] = [];
	readonly components: ICalComponent[] = [];
	private readonly index = new Map<string, ICalProperty[]>();

	constructor(type: string) {
		this.type = type.toUpperCase();
	}

	addProperty(property: ICalProperty): void {
		this.properties.push(property);
		const named = this.index.get(property.name);
		if (named) named.push(property);
		else this.index.set(property.name, [property]);
	}

	addComponent(component: ICalComponent): void {
		this.components.push(component);
	}

	getProperty(name: string): ICalProperty | undefined {
		return this.index.get(name.toUpperCase())?.[0];
	}

	getProperties(name: string): ICalProperty[] {
		return [...(this.index.get(name.toUpperCase()) ?? [])];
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
