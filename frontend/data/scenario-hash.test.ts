import { describe, expect, it } from 'vitest';
import { scenarioHash } from './scenario-hash';

describe('scenarioHash', () => {
	it.each([
		['abc', 'punto_medio', '94qw76'],
		['abc', 'minimo_esfuerzo', '-ops91s'],
		['', 'punto_medio', 'q7o2zo']
	])('hashes %j with %s to %s', (script, strategy, hash) => {
		expect(scenarioHash(script, strategy)).toBe(hash);
	});
});
