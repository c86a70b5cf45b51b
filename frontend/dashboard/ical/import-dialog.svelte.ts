// What the import dialog holds while it is open and what each of its controls does.
import type { ScheduleEvent } from '$data';
import { candidateDescription, toScheduleEvent, type ImportCandidate } from './mapping';
import { NO_EVENTS, readIcsFile, WRONG_EXTENSION, type IcsFile } from './read-file';

const plural = (n: number) => (n === 1 ? '' : 's');
export const foundHeading = (n: number) => `${n} evento${plural(n)} encontrado${plural(n)}`;
export const importLabel = (n: number) => `Importar ${n} evento${plural(n)}`;

export class ImportDialogState {
	candidates = $state<ImportCandidate[]>([]);
	fileName = $state('');
	error = $state('');
	includeLocation = $state(true);
	includeDescription = $state(true);
	dragging = $state(false);
	importing = $state(false);

	constructor(private readonly year: () => number) {}

	get selectedCount(): number {
		return this.candidates.filter((c) => c.selected).length;
	}

	get allSelected(): boolean {
		return this.candidates.every((c) => c.selected);
	}

	get noneSelected(): boolean {
		return this.candidates.every((c) => !c.selected);
	}

	async choose(file: IcsFile): Promise<void> {
		if (this.importing) return;
		this.error = '';
		let result;
		try {
			result = await readIcsFile(file, this.year());
		} catch {
			// A file that cannot be read at all leaves nothing to show.
			this.candidates = [];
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
			if (result.error === NO_EVENTS) this.candidates = [];
			return;
		}
		this.candidates = result.candidates;
	}

	/** Back to the upload view. */
	reset(): void {
		this.candidates = [];
		this.fileName = '';
		this.error = '';
	}

	toggle(index: number): void {
		this.candidates = this.candidates.map((c, i) => (i === index ? { ...c, selected: !c.selected } : c));
	}

	selectAll(selected: boolean): void {
		this.candidates = this.candidates.map((c) => ({ ...c, selected }));
	}

	/** The description lines a card previews under the current options. */
	previewLines(candidate: ImportCandidate): string[] {
		return candidateDescription(candidate, this).join('\n').split('\n');
	}

	/** Adds every selected entry in list order; runs once even when pressed again meanwhile. */
	async importSelected(add: (event: ScheduleEvent) => unknown, onDone: () => void): Promise<void> {
		if (this.importing || this.selectedCount === 0) return;
		this.importing = true;
		try {
			for (const candidate of this.candidates) if (candidate.selected) await add(toScheduleEvent(candidate, this));
		} finally {
			this.importing = false;
		}
		onDone();
	}
}
