import { afterEach, describe, expect, it } from 'vitest';
import { ArrivalFocus } from './arrival-focus';

const sectionInPage = () => {
	const section = document.createElement('div');
	section.tabIndex = -1;
	document.body.append(section);
	return section;
};

afterEach(() => {
	(document.activeElement as HTMLElement | null)?.blur();
	document.body.replaceChildren();
});

describe('focus after a navigation', () => {
	it('goes to the section a navigation draws', () => {
		const arrival = new ArrivalFocus();
		arrival.navigating(new URL('app://localhost/horarios/'));
		const section = sectionInPage();
		arrival.take(section);
		expect(document.activeElement).toBe(section);
	});

	it('stays where it is at the first load, after the navigation has ended and for a link to a place in a section', () => {
		const arrival = new ArrivalFocus();
		arrival.take(sectionInPage());
		arrival.navigating(new URL('app://localhost/horarios/'));
		arrival.settled();
		arrival.take(sectionInPage());
		arrival.navigating(new URL('app://localhost/notas/#e1'));
		arrival.take(sectionInPage());
		expect(document.activeElement).toBe(document.body);
	});

	it('is left to what the page focused itself, and taken once per navigation', () => {
		const arrival = new ArrivalFocus();
		const field = document.createElement('input');
		document.body.append(field);
		field.focus();
		arrival.navigating(new URL('app://localhost/ramos/'));
		arrival.take(sectionInPage());
		expect(document.activeElement).toBe(field);
		field.blur();
		arrival.take(sectionInPage());
		expect(document.activeElement).toBe(document.body);
	});
});
