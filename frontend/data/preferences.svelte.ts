import { PREFERENCES_ENTITY_ID, type ChangeBus } from './change-bus';
import { DEFAULT_PREFERENCES, type Preferences } from './records';
import { THEMES } from './themes';

/** Swaps the theme class on the root element; an id that is no theme leaves it untouched. */
export function applyTheme(themeId: string, root: Element | undefined = globalThis.document?.documentElement): void {
	if (!root || !THEMES.some((t) => t.id === themeId)) return;
	for (const theme of THEMES) if (theme.class) root.classList.remove(theme.class);
	root.classList.add(themeId);
}

export class PreferencesManager {
	private record = $state.raw<Preferences>(DEFAULT_PREFERENCES);

	constructor(private readonly bus: ChangeBus) {}

	fromSerial(stored: Partial<Preferences> | null | undefined): void {
		const d = DEFAULT_PREFERENCES;
		this.record = {
			...d,
			...stored,
			schedule: { ...d.schedule, ...stored?.schedule },
			calendar: { ...d.calendar, ...stored?.calendar },
			layout: { ...d.layout, ...stored?.layout }
		};
		this.applyTheme();
	}

	toSerial(): Preferences {
		return this.record;
	}

	applyTheme(): void {
		applyTheme(this.record.theme);
	}

	get theme(): string {
		return this.record.theme;
	}
	get scheduleShowCalendarEvents(): boolean {
		return this.record.schedule.showCalendarEvents;
	}
	get scheduleOrientation(): Preferences['schedule']['orientation'] {
		return this.record.schedule.orientation;
	}
	get calendarShowHorarios(): boolean {
		return this.record.calendar.showHorarios;
	}
	get calendarShowLista(): boolean {
		return this.record.calendar.showLista;
	}
	get sidebarCollapsed(): boolean {
		return this.record.layout.sidebarCollapsed;
	}

	setTheme(theme: string): void {
		this.replace({ ...this.record, theme });
	}
	setScheduleShowCalendarEvents(showCalendarEvents: boolean): void {
		this.replace({ ...this.record, schedule: { ...this.record.schedule, showCalendarEvents } });
	}
	setScheduleOrientation(orientation: Preferences['schedule']['orientation']): void {
		this.replace({ ...this.record, schedule: { ...this.record.schedule, orientation } });
	}
	setCalendarShowHorarios(showHorarios: boolean): void {
		this.replace({ ...this.record, calendar: { ...this.record.calendar, showHorarios } });
	}
	setCalendarShowLista(showLista: boolean): void {
		this.replace({ ...this.record, calendar: { ...this.record.calendar, showLista } });
	}
	setSidebarCollapsed(sidebarCollapsed: boolean): void {
		this.replace({ ...this.record, layout: { ...this.record.layout, sidebarCollapsed } });
	}

	private replace(record: Preferences): void {
		this.record = record;
		this.bus.emit('preferences', 'updated', PREFERENCES_ENTITY_ID);
	}
}
