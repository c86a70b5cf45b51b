// How the kit's dialogs enter and leave, and which form a side dialog takes at a width.
import { fade, fly, type TransitionConfig } from 'svelte/transition';

export type DialogForm = 'panel' | 'sheet';

export const DIALOG_IN_MS = 250;
export const DIALOG_OUT_MS = 200;
export const BACKDROP_FADE_MS = 200;

/** A side panel at and above the breakpoint, a bottom sheet below it or when only a sheet is wanted. */
export function dialogForm(viewportWidth: number, breakpoint: number, sheetOnly: boolean): DialogForm {
	return !sheetOnly && viewportWidth >= breakpoint ? 'panel' : 'sheet';
}

type Transition = (node: Element) => TransitionConfig;

export const PANEL_OFFSET_PX = 380;
const SHEET_OFFSET_PX = 100;

export function dialogEnter(form: DialogForm, panelOffset = PANEL_OFFSET_PX): Transition {
	return (node) =>
		form === 'panel'
			? fly(node, { x: panelOffset, duration: DIALOG_IN_MS })
			: fly(node, { y: SHEET_OFFSET_PX, duration: DIALOG_IN_MS });
}

export function dialogLeave(form: DialogForm, panelOffset = PANEL_OFFSET_PX): Transition {
	return (node) =>
		form === 'panel'
			? fly(node, { x: panelOffset, duration: DIALOG_OUT_MS })
			: fly(node, { y: SHEET_OFFSET_PX, duration: DIALOG_OUT_MS });
}

export const backdropFade: Transition = (node) => fade(node, { duration: BACKDROP_FADE_MS });

export const noMotion: Transition = () => ({ duration: 0 });
