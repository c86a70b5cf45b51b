// The short "copied" look of a copy button.
import { copyToClipboard } from './clipboard';

export const COPIED_FEEDBACK_MS = 2000;

/**
 * Shown for a fixed time after a successful copy. A copy while it shows does not
 * extend it, so it always ends when the first copy said; a failed copy changes nothing.
 */
export class CopiedFeedback {
	copied = $state(false);
	private timer: ReturnType<typeof setTimeout> | null = null;

	constructor(private readonly write: (text: string) => Promise<boolean> = copyToClipboard) {}

	async copy(text: string): Promise<void> {
		if (!(await this.write(text)) || this.timer !== null) return;
		this.copied = true;
		this.timer = setTimeout(() => this.dispose(), COPIED_FEEDBACK_MS);
	}

	/** Ends the look at once, for a panel that closes. */
	dispose(): void {
		if (this.timer !== null) clearTimeout(this.timer);
		this.timer = null;
		this.copied = false;
	}
}
