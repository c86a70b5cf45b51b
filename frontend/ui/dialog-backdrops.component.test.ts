// Every dialog of the program names its backdrop for assistive technology; most say "Cerrar",
// the confirmations and the new-course sheet say what a click on it does.
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import type { Component } from 'svelte';
import { afterEach, beforeAll, expect, test, vi } from 'vitest';

const layer = vi.hoisted(() => ({}) as { root: import('../data/data-root.svelte').DataRoot });
vi.mock('$data', async () => {
	const { createDataLayer } = await import('../data/test-fixture');
	const { CopiedFeedback } = await import('../data/copied-feedback.svelte');
	const { now } = await import('../data/clock.svelte');
	const { safeColor } = await import('../data/record-shape');
	const { bus, root } = createDataLayer();
	layer.root = root;
	return {
		dataRoot: root,
		changeBus: bus,
		clearStore: async () => {},
		authManager: { isAuthenticated: true, deleteCloudData: async () => {} },
		CopiedFeedback,
		now,
		safeColor
	};
});
vi.mock('$app/state', () => ({ page: { url: new URL('app://localhost/ramos/'), state: {} } }));
vi.mock('$app/navigation', () => ({ beforeNavigate: () => {}, goto: async () => {} }));

import SemesterCard from '../ramos/SemesterCard.svelte';
import CourseList from '../ramos/CourseList.svelte';
import NewCourseSheet from '../ramos/NewCourseSheet.svelte';
import CourseDetailDrawer from '../ramos/CourseDetailDrawer.svelte';
import { courseDrawer } from '../ramos/course-drawer.svelte';
import { NewCourseDraft } from '../ramos/new-course-sheet.svelte';
import DangerZone from '../configuracion/DangerZone.svelte';
import NewScenarioDrawer from '../notas/NewScenarioDrawer.svelte';
import RulesEditorDrawer from '../notas/RulesEditorDrawer.svelte';
import TodoEditor from '../pendientes/TodoEditor.svelte';
import EventEditor from '../schedule/EventEditor.svelte';
import RecurringEventEditor from '../schedule/RecurringEventEditor.svelte';

let courseId = '';
let scenarioId = '';
beforeAll(async () => {
	await layer.root.init();
	await layer.root.add('2026-1');
	await layer.root.add('2026-2');
	courseId = layer.root.ramos.add({ name: 'Cálculo', color: '#3b82f6' });
	scenarioId = layer.root.escenarios.create(courseId, 'Certamen', '');
});
afterEach(() => {
	courseDrawer.close();
	cleanup();
});

const click = (name: string) => fireEvent.click(screen.getAllByRole('button', { name })[0]);
const draft = () => Object.assign(new NewCourseDraft(), { open: true });
const noop = () => {};

type Case = [string, string, Component<any>, () => Record<string, unknown>, (() => unknown) | null];
test.each<Case>([
	['semester deletion', 'Cerrar modal', SemesterCard, () => ({}), () => click('Eliminar semestre')],
	['course deletion', 'Cancelar eliminación de ramo', CourseList, () => ({}), () => click('Eliminar ramo')],
	['new-course sheet', 'Cancelar', NewCourseSheet, () => ({ draft: draft() }), null],
	['local data clearing', 'Cerrar modal de limpieza de datos', DangerZone, () => ({}), () => click('Limpiar datos')],
	['account deletion', 'Cerrar modal de eliminación de cuenta', DangerZone, () => ({}), () => click('Eliminar cuenta')],
	['course drawer', 'Cerrar', CourseDetailDrawer, () => ({}), () => courseDrawer.open(courseId)],
	['new scenario drawer', 'Cerrar', NewScenarioDrawer, () => ({ show: true, onCreate: noop, onClose: noop }), null],
	['rules editor', 'Cerrar', RulesEditorDrawer, () => ({ escenarioId: scenarioId, show: true, onClose: noop }), null],
	['to-do editor', 'Cerrar', TodoEditor, () => ({ show: true, editId: null, onClose: noop }), null],
	['event editor', 'Cerrar', EventEditor, () => ({ open: true, onSave: noop, onClose: noop }), null],
	['weekly event editor', 'Cerrar', RecurringEventEditor, () => ({ open: true, onSave: noop, onClose: noop }), null]
])('the backdrop of the %s reads "%s"', async (_, label, component, props, open) => {
	render(component, { props: props() });
	await open?.();
	await screen.findByRole('dialog');
	expect(document.querySelector('button.kit-backdrop')?.getAttribute('aria-label')).toBe(label);
});
