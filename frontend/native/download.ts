// Files the page offers for download: a click on a link to their bytes makes the shell save them
// into the user's download folder, and the shell then reports whether the file was written.
import { listen, type Unlisten } from './events';

export const DOWNLOAD_FINISHED_EVENT = 'download://finished';

interface DownloadFinished {
	url: string;
	error: string | null;
}

function finishedOf(payload: unknown): DownloadFinished | null {
	if (typeof payload !== 'object' || payload === null) return null;
	const { url, error } = payload as Record<string, unknown>;
	if (typeof url !== 'string' || (error !== null && typeof error !== 'string')) return null;
	return { url, error };
}

export interface Downloads {
	/**
	 * Offers the bytes as a file of that name; resolves once the shell has written it and rejects
	 * with the reason otherwise. Call it from the click that asks for the file: the shell saves only
	 * what a click asked for.
	 */
	save(name: string, blob: Blob): Promise<void>;
	/** Stops listening; saves still waiting reject. */
	stop(): void;
}

/** Starts listening for the shell's reports; call it before the click that saves. */
export function watchDownloads(): Downloads {
	const waiting = new Map<string, { resolve: () => void; reject: (reason: Error) => void }>();
	let unavailable: string | null = null;
	let unlisten: Unlisten | null = null;
	let stopped = false;

	const settle = (url: string, error: string | null) => {
		const entry = waiting.get(url);
		if (!entry) return;
		waiting.delete(url);
		URL.revokeObjectURL(url);
		if (error === null) entry.resolve();
		else entry.reject(new Error(error));
	};
	const failAll = (reason: string) => {
		for (const url of [...waiting.keys()]) settle(url, reason);
	};

	listen(DOWNLOAD_FINISHED_EVENT, ({ payload }) => {
		const finished = finishedOf(payload);
		if (finished) settle(finished.url, finished.error);
	}).then(
		(stop) => {
			if (stopped) void stop();
			else unlisten = stop;
		},
		(reason) => {
			unavailable = String(reason);
			failAll(unavailable);
		}
	);

	return {
		save(name, blob) {
			if (stopped || unavailable !== null) return Promise.reject(new Error(unavailable ?? 'stopped'));
			const url = URL.createObjectURL(blob);
			const written = new Promise<void>((resolve, reject) => waiting.set(url, { resolve, reject }));
			const link = document.createElement('a');
			link.href = url;
			link.download = name;
			link.click();
			return written;
		},
		stop() {
			stopped = true;
			failAll('stopped');
			void unlisten?.();
		}
	};
}
