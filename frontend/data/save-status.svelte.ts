// Whether the store's background saves are failing, as the shell reports them:
// each failed write of a store file, and the first success after failures,
// raise an event. The frame shows a warning while any file is failing.
import { listen, type ShellEvent, type Unlisten } from '../native/events';

export const WRITE_STATUS_EVENT = 'store://write-status';

/** One report of the shell: the file's name and the error text, null for a success. */
export interface WriteStatus {
	path: string;
	error: string | null;
}

type ListenFn = (event: string, handler: (event: ShellEvent<WriteStatus>) => void) => Promise<Unlisten>;

export class SaveStatus {
	/** Why the latest failed save failed, while any store file is failing; null when saves succeed. */
	reason = $state<string | null>(null);
	private readonly failing = new Map<string, string>();

	apply(status: WriteStatus): void {
		if (typeof status?.path !== 'string') return;
		if (typeof status.error === 'string') {
			// Re-set, so the latest failure is the last entry.
			this.failing.delete(status.path);
			this.failing.set(status.path, status.error);
		} else {
			this.failing.delete(status.path);
		}
		this.reason = [...this.failing.values()].at(-1) ?? null;
	}

	/** Follows the shell's reports; resolves with the function that stops it. */
	watch(listenFn: ListenFn = listen): Promise<Unlisten> {
		return listenFn(WRITE_STATUS_EVENT, (event) => this.apply(event.payload));
	}
}

export const saveStatus = new SaveStatus();
