import { describe, expect, it } from 'vitest';
import { HELP_MANUALS } from './manuals';

const headings = (text: string) => text.split('\n').filter((line) => line.startsWith('## ')).map((line) => line.slice(3));

describe('help manuals', () => {
	it.each<[string, string, string[]]>([
		['General', '# Zelbora Web — Visión General', ['Datos que maneja', 'Cómo se relacionan los datos', 'Resumen de funcionalidades']],
		['Semestres y Ramos', '# Semestres y Ramos', ['Semestres', 'Ramos', 'Ejemplos']],
		['Horarios', '# Horarios', ['Tipos de eventos', 'Campos de un evento', 'Vista semanal', 'Ejemplos']],
		['Calendario', '# Calendario', ['Vista mensual', 'Filtros', 'Eventos', 'Ejemplos']],
		['Notas', '# Notas y Escenarios', ['Campos de un escenario', 'Tipos de reglas', 'Botón de ayuda para las reglas', 'Ejemplos']],
		['Configuración', '# Configuración', ['Tema visual', 'Preferencias de visualización', 'Comportamiento', 'Ejemplos']],
		['Pendientes', '# Pendientes', ['Características', 'Vista de pendientes', 'Crear o editar pendiente', 'Panel Principal (Dashboard)', 'Ejemplos']],
		['Panel Principal', '# Panel Principal', ['Próxima clase', 'Carga mensual', 'Probabilidades', 'Próximos eventos', 'Ejemplos']]
	])('%s', (label, title, sections) => {
		const index = HELP_MANUALS.findIndex((m) => m.label === label);
		const text = HELP_MANUALS[index].build();
		expect(text.split('\n')[0]).toBe(title);
		expect(headings(text)).toEqual(sections);
		expect(HELP_MANUALS[index].build()).toBe(text);
	});

	it('lists the eight rows in order', () => {
		expect(HELP_MANUALS.map((m) => m.label)).toEqual(['General', 'Semestres y Ramos', 'Horarios', 'Calendario', 'Notas', 'Configuración', 'Pendientes', 'Panel Principal']);
	});
});
