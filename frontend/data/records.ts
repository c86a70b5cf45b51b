// Application records. Dates are "YYYY-MM-DD" local days, times "HH:MM",
// instants ISO UTC text with milliseconds.

// A constraint's slack as the solver worker answers it; a stored result keeps it as it came.
import type { LibertadEntry } from '../../solver/worker/types';
export type { LibertadEntry };

export interface Semester {
	name: string;
}

export interface Ramo {
	name: string;
	color: string;
}

export interface ScheduleEvent {
	id: string;
	title?: string;
	description?: string;
	category: string;
	ramoId?: string;
	date?: string;
	daysOfWeek?: number[];
	recurrenceStart?: string;
	recurrenceEnd?: string;
	startTime?: string;
	endTime?: string;
}

export type StrategyId = 'punto_medio' | 'minimo_esfuerzo' | 'maximo_seguridad' | 'minimo_varianza';

export type RenderType = 'assignment' | 'constraint' | 'domain';


export interface EscenarioResult {
	feasible: boolean;
	/** A map after reading a stored form, the solver's plain object right after a solve. */
	plan: Map<string, number> | Record<string, number>;
	probability: number;
	constraint_violations: string[];
	libertad: LibertadEntry[];
}

export interface Escenario {
	id: string;
	ramoId?: string;
	name: string;
	scriptRaw: string;
	variableEntries: Record<string, number | null>;
	renderTypes: RenderType[];
	lastResult: EscenarioResult | null;
	lastStrategy: StrategyId;
	lastHash: string;
}

export interface StoredEscenarioResult extends Omit<EscenarioResult, 'plan'> {
	plan: [string, number][];
}

/** The form in the store file and in backend payloads. */
export interface StoredEscenario {
	ramoId?: string;
	name: string;
	scriptRaw: string;
	variableEntries: Record<string, number | null>;
	renderTypes: RenderType[];
	lastResult: StoredEscenarioResult | null;
	lastStrategy?: StrategyId;
	lastHash?: string;
}

export interface Todo {
	text: string;
	body?: string;
	completed: boolean;
	ramoId?: string;
	createdAt: string;
}

export type ThemeId = 'light' | 'dark' | 'nord' | 'latte' | 'retrowave' | 'forest' | 'dracula' | 'sakura';

export interface Preferences {
	theme: string;
	schedule: { showCalendarEvents: boolean; orientation: 'normal' | 'rotated' };
	calendar: { showHorarios: boolean; showLista: boolean };
	layout: { sidebarCollapsed: boolean };
}

export const DEFAULT_PREFERENCES: Preferences = Object.freeze({
	theme: 'dark',
	schedule: Object.freeze({ showCalendarEvents: false, orientation: 'normal' as const }),
	calendar: Object.freeze({ showHorarios: false, showLista: false }),
	layout: Object.freeze({ sidebarCollapsed: false })
});

export type Pair<T> = [string, T];
