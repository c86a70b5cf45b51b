// The icons of the sections (a timetable's blocks, a month's cells, a day's entries, the buttons,
// the toolbars and cards) are put in as copies of one drawing per icon and size: the icon
// component spreads and derives its attributes and children on every mount, which a section
// would pay for again on every visit.
import { mount, unmount, type Component } from 'svelte';
import type { Attachment } from 'svelte/attachments';

/** An icon component drawing one root element at a size in px, as lucide's do. */
export type IconComponent = Component<{ size?: number; 'aria-hidden'?: 'true' }>;

type Drawings = Map<IconComponent, Map<number, SVGElement>>;

/** The drawing of `icon` at `size` kept in `drawings`, made by `make` the first time. */
function kept(drawings: Drawings, icon: IconComponent, size: number, make: () => SVGElement): SVGElement {
	let sizes = drawings.get(icon);
	if (!sizes) drawings.set(icon, (sizes = new Map()));
	let drawing = sizes.get(size);
	if (!drawing) sizes.set(size, (drawing = make()));
	return drawing;
}

/** An attachment putting a copy of the drawing into its element, gone with the element. */
function copyInto(drawing: () => SVGElement): Attachment<Element> {
	return (element) => {
		const copy = drawing().cloneNode(true) as SVGElement;
		element.append(copy);
		return () => copy.remove();
	};
}

const drawings: Drawings = new Map();

function drawingOf(icon: IconComponent, size: number): SVGElement {
	return kept(drawings, icon, size, () => {
		const host = document.createElement('div');
		const drawn = mount(icon, { target: host, props: { size, 'aria-hidden': 'true' } });
		const drawing = host.firstElementChild!.cloneNode(true) as SVGElement;
		unmount(drawn);
		return drawing;
	});
}

/** Puts a copy of `icon` drawn at `size` px into the element, as the element's last child. */
export function iconCopy(icon: IconComponent, size = 24): Attachment<Element> {
	return copyInto(() => drawingOf(icon, size));
}

const SVG = 'http://www.w3.org/2000/svg';
const turningDrawings: Drawings = new Map();

/**
 * The drawing with its content turning once a second about the middle of its view box. The turn is
 * the drawing's own animation rather than a CSS one: WebKit gives every element under a CSS
 * transform animation a compositor layer of its own, and with dozens of loading signs at once,
 * composited in software, the page dropped frames.
 */
function turningDrawingOf(icon: IconComponent, size: number): SVGElement {
	return kept(turningDrawings, icon, size, () => {
		const drawing = drawingOf(icon, size).cloneNode(true) as SVGElement;
		const [x = 0, y = 0, width = 24, height = 24] = (drawing.getAttribute('viewBox') ?? '').split(/[\s,]+/).map(Number);
		const centre = `${x + width / 2} ${y + height / 2}`;
		const turned = document.createElementNS(SVG, 'g');
		turned.append(...drawing.childNodes);
		const turn = document.createElementNS(SVG, 'animateTransform');
		const timing = { attributeName: 'transform', type: 'rotate', from: `0 ${centre}`, to: `360 ${centre}`, dur: '1s', repeatCount: 'indefinite' };
		for (const [name, value] of Object.entries(timing)) turn.setAttribute(name, value);
		turned.append(turn);
		drawing.append(turned);
		return drawing;
	});
}

/** As `iconCopy`, with the icon turning: a loading sign. */
export function turningIconCopy(icon: IconComponent, size = 24): Attachment<Element> {
	return copyInto(() => turningDrawingOf(icon, size));
}
