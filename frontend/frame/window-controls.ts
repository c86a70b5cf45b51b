// The title bar's window buttons. A refused or failed command leaves the
// window as it was and shows nothing.
import { invoke } from '../data/invoke';

const MAIN_WINDOW = { label: 'main' };

export async function minimizeWindow(): Promise<void> {
	await invoke('plugin:window|minimize', MAIN_WINDOW).catch(() => undefined);
}

/** Toggles maximise and answers whether the window is now maximised, or null when unknown. */
export async function toggleMaximizeWindow(): Promise<boolean | null> {
	try {
		await invoke('plugin:window|toggle_maximize', MAIN_WINDOW);
		return await invoke<boolean>('plugin:window|is_maximized', MAIN_WINDOW);
	} catch {
		return null;
	}
}

export async function closeWindow(): Promise<void> {
	await invoke('plugin:window|close', MAIN_WINDOW).catch(() => undefined);
}
