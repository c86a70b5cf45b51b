import { describe, expect, it } from 'vitest';
import type { Escenario } from '$data';
import { encodeSharePayload, sharePayload } from './lab-export';

const scenario: Escenario = {
	id: 'esc-1',
	ramoId: 'r1',
	name: 'Cálculo — Año Ñandú',
	scriptRaw: 'dominio C1 [1, 7]\nAprobación: C1 >= 4 // «nota»',
	variableEntries: { C1: 5.5, C2: null, Eliminada: 3, __proto__x: 1 },
	renderTypes: [],
	lastResult: null,
	lastStrategy: 'punto_medio',
	lastHash: ''
};
const decode = (text: string) => JSON.parse(Buffer.from(text, 'base64url').toString('utf8'));

describe('share payload', () => {
	it('round-trips with accents, keeps key order and uses only the base64url alphabet', () => {
		const payload = sharePayload(scenario, '2026-06-01T12:00:00.000Z');
		const encoded = encodeSharePayload(payload);
		expect(encoded).toMatch(/^[A-Za-z0-9_-]*$/);
		expect(decode(encoded)).toEqual(payload);
		expect(Object.keys(decode(encoded))).toEqual(['id', 'name', 'scriptRaw', 'variables', 'modo', 'activeStatementRaw', 'date']);
		expect(payload.variables).toEqual({ C1: 5.5, Eliminada: 3, __proto__x: 1 });
		expect([payload.modo, payload.activeStatementRaw]).toEqual(['script', '']);
	});

	it('keeps any variable name as an own key, and no grades give an empty object', () => {
		const proto = sharePayload({ ...scenario, variableEntries: JSON.parse('{"__proto__": 2, "constructor": 1}') }, 'x');
		expect(Object.keys(proto.variables)).toEqual(['__proto__', 'constructor']);
		expect(decode(encodeSharePayload(proto)).variables).toEqual(JSON.parse('{"__proto__": 2, "constructor": 1}'));
		expect(sharePayload({ ...scenario, variableEntries: { C1: null } }, 'x').variables).toEqual({});
	});

	it('two exports of one scenario differ only in date', () => {
		const a = sharePayload(scenario, '2026-06-01T12:00:00.000Z');
		const b = sharePayload(scenario, '2026-06-01T12:00:05.000Z');
		expect({ ...a, date: '' }).toEqual({ ...b, date: '' });
		expect(a.date).not.toBe(b.date);
	});
});
