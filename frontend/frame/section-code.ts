// Each section's code, loaded once the first frame is drawn: a first visit then finds its modules
// fetched and compiled, which on the scenarios page had been about 100 ms between the click and
// the page. One section after the other, so the window keeps drawing and taking input meanwhile.

/** Loads each path's code in turn; a path whose code fails to load is left to its visit, which shows the failure. */
export async function loadInTurn(paths: readonly string[], load: (path: string) => Promise<void>): Promise<void> {
	for (const path of paths) {
		try {
			await load(path);
		} catch {
			// Its own visit loads it again.
		}
	}
}
