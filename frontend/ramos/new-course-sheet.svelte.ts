import type { Ramo } from '$data';
import { getRandomColor } from './palette';

/** The narrow-window sheet's values; one opening creates at most one course. */
export class NewCourseDraft {
	open = $state(false);
	name = $state('');
	color = $state(getRandomColor());

	start(color: string = getRandomColor()): void {
		this.name = '';
		this.color = color;
		this.open = true;
	}

	get canCreate(): boolean {
		return this.name.trim() !== '';
	}

	/** Adds the course and closes; a blank name or a submit after closing does nothing. */
	create(add: (course: Ramo) => unknown): void {
		// Closing at once makes a repeated Enter, still reaching the fading field, a no-op.
		if (!this.open || !this.canCreate) return;
		add({ name: this.name.trim(), color: this.color });
		this.open = false;
	}

	close(): void {
		this.open = false;
	}
}
