import { describe, expect, it } from 'vitest';
import { aiContextPrompt } from './ai-context';

describe('aiContextPrompt', () => {
	const lines = aiContextPrompt.split('\n').slice(0, -1);

	it('is 108 lines, each ending in a line feed', () => {
		expect(aiContextPrompt.endsWith('\n')).toBe(true);
		expect(lines).toHaveLength(108);
	});

	it('opens with the assistant line followed by an empty line', () => {
		expect(lines[0]).toBe(
			'Eres un asistente experto en el DSL de Zelbora, un lenguaje de dominio específico para modelar reglas de evaluación académica.'
		);
		expect(lines[1]).toBe('');
	});

	it('separates parts 2 to 7 with "---" between empty lines', () => {
		const rules = lines.flatMap((line, i) => (line === '---' ? [i] : []));
		expect(rules).toHaveLength(5);
		for (const i of rules) expect([lines[i - 1], lines[i + 1]]).toEqual(['', '']);
		const headings = lines.filter((line) => line.startsWith('## '));
		expect(headings).toEqual([
			'## Qué puede hacer el DSL',
			'## Sintaxis completa',
			'## Funciones disponibles',
			'## Reglas importantes',
			'## Ejemplo completo — Ramo típico'
		]);
	});

	it('holds the function table with its five rows', () => {
		const rows = lines.filter((line) => line.startsWith('|')).map((line) => line.split('|').slice(1, -1).map((cell) => cell.trim()));
		expect(rows[0]).toEqual(['Función', 'Descripción', 'Ejemplo']);
		expect(rows.slice(2)).toEqual([
			['prom(a, b, …)', 'Promedio aritmético de todos los argumentos', 'PC = prom(C1, C2)'],
			['cada(a, b, …)', 'Mínimo de los argumentos — exige que TODOS superen un umbral', 'cada(C1, C2) >= 55'],
			['min(a, b, …)', 'Mínimo de los argumentos (para usar en expresiones)', 'Base = min(NF, 70)'],
			['max(a, b, …)', 'Máximo de los argumentos', 'R = max(NF, Examen)'],
			['escalon(x)', '1 si x >= 0, 0 si x < 0 (función de Heaviside)', 'Aprobado = escalon(NF - 55)']
		]);
	});

	it('gives the six subsections and the complete example', () => {
		expect(lines.filter((line) => line.startsWith('### '))).toEqual([
			'### Aritmética',
			'### Asignación (variable calculada)',
			'### Restricciones (constraints)',
			'### Dominios (variables libres)',
			'### Etiquetas',
			'### Comentarios'
		]);
		const fence = lines.indexOf('```');
		expect(lines.slice(fence + 1, lines.indexOf('```', fence + 1))).toEqual([
			'// Dominio de variables libres',
			'dominio C1, C2 [0, 100]',
			'dominio Cert [0, 100]',
			'dominio Labs [0, 100]',
			'',
			'// Variables calculadas',
			'PC   = prom(C1, C2)',
			'NF   = PC * 0.6 + Cert * 0.3 + Labs * 0.1',
			'',
			'// Restricciones de aprobación',
			'Aprobación nota final: NF >= 55',
			'Mínimo certámenes: cada(C1, C2) >= 30',
			'Mínimo laboratorios: Labs >= 40'
		]);
	});
});
