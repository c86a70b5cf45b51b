// The title bar's window buttons. A refused or failed command leaves the
// window as it was and shows nothing.
import { invoke } from './invoke';

const MAIN_WINDOW = { label: 'main' };
const STATE_POLLS = 20;
const STATE_POLL_MS = 50;

export async function minimizeWindow(): Promise<void> {
	await invoke('plugin:window|minimize', MAIN_WINDOW).catch(() => undefined);
}

/** Toggles maximise and answers whether the window is now maximised, or null when unknown. */
export async function toggleMaximizeWindow(): Promise<boolean | null> {
	try {
		const before = await invoke<boolean>('plugin:window|is_maximized', MAIN_WINDOW);
		await invoke('plugin:window|toggle_maximize', MAIN_WINDOW);
		// The window manager applies the change some time after the command has returned.
		for (let attempt = 0; attempt < STATE_POLLS; attempt++) {
			const now = await invoke<boolean>('plugin:window|is_maximized', MAIN_WINDOW);
			if (now !== before) return now;
			await new Promise((resolve) => setTimeout(resolve, STATE_POLL_MS));
		}
		return before;
	} catch {
		return null;
	}
}

export async function closeWindow(): Promise<void> {
	await invoke('plugin:window|close', MAIN_WINDOW).catch(() => undefined);
}
