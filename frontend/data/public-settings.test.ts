import { describe, expect, it } from 'vitest';
import { DESKTOP_BUILD, SHOW_DEV_TOOLS, SUPABASE_URL, runtimeSettings } from './public-settings';

describe('public settings', () => {
	it('compiles in the flags and the backend address', () => {
		expect(SHOW_DEV_TOOLS).toBe(false);
		expect(DESKTOP_BUILD).toBe(true);
		expect(SUPABASE_URL).toMatch(/^https?:\/\//);
	});

	it('reads the poll interval and the lab site at run time', () => {
		expect(runtimeSettings()).toEqual({
			cloudSyncPollInterval: '10000',
			zelboraLabUrl: 'https://lab.zelbora.app'
		});
	});
});
