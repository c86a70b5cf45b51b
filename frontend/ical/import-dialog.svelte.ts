// What the import dialog holds while it is open and what each of its controls does.
import { nextTask, type ScheduleEvent } from '$data';
import { SvelteSet } from 'svelte/reactivity';
import { candidateDescription, toScheduleEvent, type ImportCandidate, type SkippedEvents } from './mapping';
import { NO_EVENTS, readIcsContent, readIcsFile, WRONG_EXTENSION, type IcsFile, type IcsReader } from './read-file';

const plural = (n: number) => (n === 1 ? '' : 's');
export const foundHeading = (n: number) => `${n} evento${plural(n)} encontrado${plural(n)}`;
export const importLabel = (n: number) => `Importar ${n} evento${plural(n)}`;

const NOTHING_SKIPPED: SkippedEvents = { noUid: 0, noDate: 0 };

/**
 * One entry of the preview; only its selection changes while the dialog is open. The
 * selections live in one set of the entries left out, so a list of thousands costs no state
 * per entry: an entry's own state is made when a card that shows it first reads it.
 */
export class ImportEntry {
	constructor(
		readonly candidate: ImportCandidate,
		private readonly unselected: SvelteSet<ImportEntry>
	) {}

	get selected(): boolean {
		return !this.unselected.has(this);
	}

	set selected(selected: boolean) {
		if (selected) this.unselected.delete(this);
		else this.unselected.add(this);
	}
}

/** Resolves after the next frame is drawn; in a test without frames, after the current task. */
function afterNextFrame(): Promise<void> {
	return new Promise((done) => {
		if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(done, 0));
		else setTimeout(done, 0);
	});
}

export class ImportDialogState {
	// Not deeply observed: a toggle changes one entry's own state, never the list.
	entries = $state.raw<ImportEntry[]>([]);
	readonly #unselected = new SvelteSet<ImportEntry>();
	selectedCount = $state(0);
	fileName = $state('');
	error = $state('');
	/** The events of the chosen file that the list leaves out. */
	skipped = $state.raw<SkippedEvents>(NOTHING_SKIPPED);
	includeLocation = $state(true);
	includeDescription = $state(true);
	dragging = $state(false);
	importing = $state(false);

	/** Counts the files chosen, so a file read after a later one was chosen is not shown. */
	#choice = 0;

	constructor(
		private readonly year: () => number,
		private readonly read: IcsReader = readIcsContent
	) {}

	get allSelected(): boolean {
		return this.selectedCount === this.entries.length;
	}

	get noneSelected(): boolean {
		return this.selectedCount === 0;
	}

	async choose(file: IcsFile): Promise<void> {
		if (this.importing) return;
		const choice = ++this.#choice;
		this.error = '';
		this.skipped = NOTHING_SKIPPED;
		let result;
		try {
			result = await readIcsFile(file, this.year(), this.read);
		} catch {
			// A file that cannot be read at all leaves nothing to show.
			if (choice === this.#choice) this.show([]);
			return;
		}
		if (choice !== this.#choice) return;
		if ('error' in result && result.error === WRONG_EXTENSION) {
			this.error = result.error;
			return;
		}
		this.fileName = file.name;
		this.skipped = result.skipped ?? NOTHING_SKIPPED;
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
		this.#choice++;
		this.show([]);
		this.fileName = '';
		this.error = '';
		this.skipped = NOTHING_SKIPPED;
	}

	toggle(entry: ImportEntry): void {
		entry.selected = !entry.selected;
		this.selectedCount += entry.selected ? 1 : -1;
	}

	selectAll(selected: boolean): void {
		if (selected) this.#unselected.clear();
		else for (const entry of this.entries) this.#unselected.add(entry);
		this.selectedCount = selected ? this.entries.length : 0;
	}

	/** The description lines a card previews under the current options. */
	previewLines(candidate: ImportCandidate): string[] {
		return candidateDescription(candidate, this).join('\n').split('\n');
	}

	/**
	 * Hands every selected entry, in list order, to `addAll` as one change, so the import is
	 * stored whole or not at all; runs once even when pressed again meanwhile. The work is
	 * spread over frames: "Importando..." is drawn before it starts, the entries are turned into
	 * events in a task before the one that adds them, the page under the dialog draws the new
	 * events, and the store's write of them (handed over a task after the add) comes a frame
	 * before the dialog closes, so none of them waits on another.
	 */
	async importSelected(addAll: (events: ScheduleEvent[]) => unknown, onDone: () => void): Promise<void> {
		if (this.importing || this.selectedCount === 0) return;
		this.importing = true;
		try {
			await afterNextFrame();
			const events = this.entries.filter((entry) => entry.selected).map((entry) => toScheduleEvent(entry.candidate, this));
			await nextTask();
			await addAll(events);
			await afterNextFrame();
			// Two frames: the write may come before the first or after it.
			await afterNextFrame();
		} finally {
			this.importing = false;
		}
		onDone();
	}

	private show(candidates: ImportCandidate[]): void {
		this.#unselected.clear();
		this.entries = candidates.map((candidate) => new ImportEntry(candidate, this.#unselected));
		for (const entry of this.entries) if (!entry.candidate.selected) this.#unselected.add(entry);
		this.selectedCount = this.entries.length - this.#unselected.size;
	}
}
