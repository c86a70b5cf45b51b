// The four quick actions of the home page, in the card's order.
import type { Component } from 'svelte';
import Bot from '@lucide/svelte/icons/bot';
import CalendarPlus from '@lucide/svelte/icons/calendar-plus';
import Rocket from '@lucide/svelte/icons/rocket';
import Sparkles from '@lucide/svelte/icons/sparkles';

export type QuickActionId = 'vista-previa' | 'inicia-semestre' | 'importar-google' | 'contexto-ia';

export interface QuickAction {
	id: QuickActionId;
	title: string;
	desc: string;
	icon: Component;
	/** Colour family of the theme tokens. */
	family: 'primary' | 'classes' | 'calendar' | 'grades';
	/** Adds records to the active semester, so it is offered only while one is active. */
	addsRecords?: true;
}

export const QUICK_ACTIONS: readonly QuickAction[] = [
	{ id: 'vista-previa', title: 'Vista Previa', desc: 'Recorrido rápido por las funcionalidades de la app.', icon: Sparkles, family: 'primary' },
	{ id: 'inicia-semestre', title: 'Inicia un semestre', desc: 'Deja todo listo para empezar con tu semestre.', icon: Rocket, family: 'classes' },
	{ id: 'importar-google', title: 'Importar Google Calendar', desc: 'Importa eventos desde un archivo .ics.', icon: CalendarPlus, family: 'calendar', addsRecords: true },
	{ id: 'contexto-ia', title: 'Ayuda con IA', desc: 'Contextos para que una IA te explique cómo usar la app.', icon: Bot, family: 'grades' }
];
