import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChangeBus } from './change-bus';
import { applyTheme, PreferencesManager } from './preferences.svelte';
import { DEFAULT_PREFERENCES } from './records';

/** A root element whose class list validates tokens as the DOM does. */
function fakeRoot(...initial: string[]) {
	const classes = new Set(initial);
	const check = (token: string) => {
		if (token === '') throw new SyntaxError('empty token');
		if (/\s/.test(token)) throw new Error('InvalidCharacterError');
	};
	return {
		classes,
		classList: {
			add: (t: string) => (check(t), void classes.add(t)),
			remove: (t: string) => (check(t), void classes.delete(t))
		}
	};
}

describe('applyTheme', () => {
	it.each([
		['nord', ['dark', 'keep'], ['keep', 'nord']],
		['light', ['nord'], ['light']],
		['dark', [], ['dark']]
	])('applies %s over %j', (theme, before, after) => {
		const root = fakeRoot(...before);
		applyTheme(theme, root as unknown as Element);
		expect([...root.classes].sort()).toEqual(after);
	});

	it.each(['', 'no such theme', 'neon'])('leaves the root untouched for the unknown id %j', (theme) => {
		const root = fakeRoot('dracula');
		expect(() => applyTheme(theme, root as unknown as Element)).not.toThrow();
		expect([...root.classes]).toEqual(['dracula']);
	});
});

describe('PreferencesManager', () => {
	afterEach(() => vi.unstubAllGlobals());

	it('lays a partial stored record over the defaults and applies its theme', () => {
		const root = fakeRoot();
		vi.stubGlobal('document', { documentElement: root });
		const prefs = new PreferencesManager(new ChangeBus('d'));
		prefs.fromSerial({ theme: 'nord', layout: {} as never });
		expect(prefs.toSerial()).toEqual({ ...DEFAULT_PREFERENCES, theme: 'nord' });
		expect([...root.classes]).toEqual(['nord']);
	});

	it('emits one global event per setter call, also without a change', async () => {
		const bus = new ChangeBus('d');
		bus.setSemesterIdProvider(() => 'sem');
		const seen: string[] = [];
		bus.subscribeAll((e) => void seen.push(`${e.feature} ${e.action} ${e.entityId} ${e.semesterId}`));
		const prefs = new PreferencesManager(bus);
		prefs.setSidebarCollapsed(false);
		prefs.setTheme('latte');
		prefs.setScheduleOrientation('rotated');
		prefs.setScheduleShowCalendarEvents(true);
		prefs.setCalendarShowHorarios(true);
		prefs.setCalendarShowLista(true);
		await bus.settled();
		expect(seen).toEqual(Array(6).fill('preferences updated __global__ sem'));
		expect(prefs.toSerial()).toEqual({
			theme: 'latte',
			schedule: { showCalendarEvents: true, orientation: 'rotated' },
			calendar: { showHorarios: true, showLista: true },
			layout: { sidebarCollapsed: false }
		});
		expect([prefs.theme, prefs.sidebarCollapsed, prefs.scheduleOrientation]).toEqual(['latte', false, 'rotated']);
	});
});
