// The icons of the sections (a timetable's blocks, a month's cells, a day's entries, the buttons,
// the toolbars and cards) are put in as copies of one drawing per icon and size: the icon
// component spreads and derives its attributes and children on every mount, which a section
// would pay for again on every visit.
import { mount, unmount, type Component } from 'svelte';
import type { Attachment } from 'svelte/attachments';

/** An icon component drawing one root element at a size in px, as lucide's do. */
export type IconComponent = Component<{ size?: number; 'aria-hidden'?: 'true' }>;

const drawings = new Map<IconComponent, Map<number, SVGElement>>();

function drawingOf(icon: IconComponent, size: number): SVGElement {
	let sizes = drawings.get(icon);
	if (!sizes) drawings.set(icon, (sizes = new Map()));
	let drawing = sizes.get(size);
	if (!drawing) {
		const host = document.createElement('div');
		const drawn = mount(icon, { target: host, props: { size, 'aria-hidden': 'true' } });
		drawing = host.firstElementChild!.cloneNode(true) as SVGElement;
		unmount(drawn);
		sizes.set(size, drawing);
	}
	return drawing;
}

/** Puts a copy of `icon` drawn at `size` px into the element, as the element's last child. */
export function iconCopy(icon: IconComponent, size = 24): Attachment<Element> {
	return (element) => {
		const copy = drawingOf(icon, size).cloneNode(true) as SVGElement;
		element.append(copy);
		return () => copy.remove();
	};
}
