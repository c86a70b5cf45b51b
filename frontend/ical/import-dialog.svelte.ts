// What the import dialog holds while it is open and what each of its controls does.
import type { ScheduleEvent } from '$data';
import { candidateDescription, toScheduleEvent, type ImportCandidate } from './mapping';
import { NO_EVENTS, readIcsFile, WRONG_EXTENSION, type IcsFile } from './read-file';

const plural = (n: number) => (n === 1 ? '' : 's');
export const foundHeading = (n: number) => `${n} evento${plural(n)} encontrado${plural(n)}`;
export const importLabel = (n: number) => `Importar ${n} evento${plural(n)}`;

/** One entry of the preview; only its selection changes while the dialog is open. */
export class ImportEntry {
	selected = $state(true);

	constructor(readonly candidate: ImportCandidate) {
		this.selected = candidate.selected;
	}
}

export class ImportDialogState {
	// Not deeply observed: a toggle changes one entry's own state, never the list.
	entries = $state.raw<ImportEntry[]>([]);
	selectedCount = $state(0);
	fileName = $state('');
	error = $state('');
	includeLocation = $state(true);
	includeDescription = $state(true);
	dragging = $state(false);
	importing = $state(false);

	constructor(private readonly year: () => number) {}

	get allSelected(): boolean {
		return this.selectedCount === this.entries.length;
	}

	get noneSelected(): boolean {
		return this.selectedCount === 0;
	}

	async choose(file: IcsFile): Promise<void> {
		if (this.importing) return;
		this.error = '';
		let result;
		try {
			result = await readIcsFile(file, this.year());
		} catch {
			// A file that cannot be read at all leaves nothing to show.
			this.show([]);
			return;
		}
		if ('error' in result && result.error === WRONG_EXTENSION) {
			this.error = result.error;
			return;
		}
		this.fileName = file.name;
		if ('error' in result) {
			// An unreadable calendar leaves the list as it was; an empty one empties it.
			this.error = result.error;
			if (result.error === NO_EVENTS) this.show([]);
			return;
		}
		this.show(result.candidates);
	}

	/** Back to the upload view. */
	reset(): void {
		this.show([]);
		this.fileName = '';
		this.error = '';
	}

	toggle(entry: ImportEntry): void {
		entry.selected = !entry.selected;
		this.selectedCount += entry.selected ? 1 : -1;
	}

	selectAll(selected: boolean): void {
		for (const entry of this.entries) entry.selected = selected;
		this.selectedCount = selected ? this.entries.length : 0;
	}

	/** The description lines a card previews under the current options. */
	previewLines(candidate: ImportCandidate): string[] {
		return candidateDescription(candidate, this).join('\n').split('\n');
	}

	/**
	 * Hands every selected entry, in list order, to `addAll` as one change, so the import is
	 * stored whole or not at all; runs once even when pressed again meanwhile.
	 */
	async importSelected(addAll: (events: ScheduleEvent[]) => unknown, onDone: () => void): Promise<void> {
		if (this.importing || this.selectedCount === 0) return;
		this.importing = true;
		try {
			await addAll(this.entries.filter((entry) => entry.selected).map((entry) => toScheduleEvent(entry.candidate, this)));
		} finally {
			this.importing = false;
		}
		onDone();
	}

	private show(candidates: ImportCandidate[]): void {
		this.entries = candidates.map((candidate) => new ImportEntry(candidate));
		this.selectedCount = this.entries.filter((entry) => entry.selected).length;
	}
}
