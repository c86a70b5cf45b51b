/** Which course's detail drawer is open, for the whole front end. */
class CourseDrawer {
	id = $state<string | null>(null);

	/** Opening another course while one is open switches to it. */
	open(id: string): void {
		this.id = id;
	}

	close(): void {
		this.id = null;
	}
}

export const courseDrawer = new CourseDrawer();
