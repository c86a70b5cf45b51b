import { describe, expect, it } from 'vitest';
import { simulatedTimeLabel } from './clock-stepper';

describe('simulatedTimeLabel', () => {
	it('writes the local day, month, year, hours and minutes', () => {
		expect(simulatedTimeLabel(new Date(2026, 2, 7, 9, 5).toISOString())).toBe('07/03/2026 - 09:05');
		expect(simulatedTimeLabel(new Date(2026, 11, 31, 23, 59).toISOString())).toBe('31/12/2026 - 23:59');
	});

	it('is empty for a text that is no date', () => {
		expect(simulatedTimeLabel('mañana')).toBe('');
	});
});
