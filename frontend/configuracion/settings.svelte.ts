// What the settings page decides: file sizes as shown, the hidden inspector's unlock
// taps and the listing of the application-data folder.

/** Sizes as the inspector shows them: bytes, then one decimal of KB or MB. */
export function formatSize(bytes: number): string {
	if (bytes < 1024) return `${bytes} B`;
	if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
	return `${(bytes / 1048576).toFixed(1)} MB`;
}

export const UNLOCK_TAPS = 7;
export const TAP_WINDOW_MS = 2000;

/** Quick taps on the version button; the seventh within 2 s of each other shows the inspector. */
export class DeveloperTaps {
	count = $state(0);
	unlocked = $state(false);
	private timer: ReturnType<typeof setTimeout> | null = null;

	tap(): void {
		this.count++;
		if (this.timer !== null) clearTimeout(this.timer);
		this.timer = setTimeout(() => {
			this.count = 0;
			this.timer = null;
		}, TAP_WINDOW_MS);
		if (this.count >= UNLOCK_TAPS) {
			this.unlocked = true;
			this.count = 0;
		}
	}

	dispose(): void {
		if (this.timer !== null) clearTimeout(this.timer);
		this.timer = null;
	}
}

export interface FolderEntry {
	name: string;
	isFile: boolean;
	isDirectory: boolean;
	sizeBytes: number | null;
}

type Invoke = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** The application-data folder (directory 14) in listing order, with file sizes where they can be read. */
export async function listAppDataFolder(invoke: Invoke): Promise<FolderEntry[]> {
	const folder = await invoke<string>('plugin:path|resolve_directory', { directory: 14 });
	const listing = await invoke<{ name: string; isFile: boolean; isDirectory: boolean }[]>('plugin:fs|read_dir', { path: folder });
	return Promise.all(
		listing.map(async ({ name, isFile, isDirectory }) => {
			let sizeBytes: number | null = null;
			if (isFile) {
				try {
					const path = await invoke<string>('plugin:path|join', { paths: [folder, name] });
					sizeBytes = await invoke<number>('plugin:fs|size', { path });
				} catch {
					// A size that cannot be read stays blank.
				}
			}
			return { name, isFile, isDirectory, sizeBytes };
		})
	);
}

/** The message of a failure, whatever was thrown. */
export function failureText(error: unknown): string {
	return error instanceof Error ? error.message : String(error);
}
