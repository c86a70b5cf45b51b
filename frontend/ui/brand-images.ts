// The product logo and the pictures of the two sibling web applications, kept
// as SVG text so that drawing them needs neither files nor network.

/** A data address for an SVG text: one line, single spaces, "#" escaped. */
export function svgDataAddress(svg: string): string {
	const oneLine = svg
		.trim()
		.replace(/\r\n|\r|\n/g, '')
		.replace(/\s+/g, ' ')
		.replace(/#/g, '%23');
	return `data:image/svg+xml;utf8,${oneLine}`;
}

// A graduation cap in dark greys.
const LOGO_SVG = `
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128" width="128" height="128">
  <path d="M64 18 L122 44 L64 70 L6 44 Z" fill="#3a3d42"/>
  <path d="M64 18 L122 44 L64 54 L6 44 Z" fill="#4b4f55"/>
  <path d="M30 56 L30 84 C30 96 46 106 64 106 C82 106 98 96 98 84 L98 56 L64 71 Z" fill="#2a2c30"/>
  <path d="M110 49 L110 88" stroke="#5c6168" stroke-width="4" stroke-linecap="round"/>
  <circle cx="110" cy="94" r="7" fill="#6b7078"/>
</svg>`;

// The lab site: a flask with a formula bubble.
const LAB_SVG = `
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128" width="128" height="128">
  <rect x="4" y="4" width="120" height="120" rx="28" fill="#4f46e5"/>
  <path d="M52 26 L76 26 M56 26 L56 54 L32 96 C29 102 33 108 40 108 L88 108 C95 108 99 102 96 96 L72 54 L72 26"
    fill="none" stroke="#ffffff" stroke-width="7" stroke-linejoin="round" stroke-linecap="round"/>
  <path d="M42 84 L86 84 L94 98 C95 101 93 103 90 103 L38 103 C35 103 33 101 34 98 Z" fill="#a5b4fc"/>
  <circle cx="60" cy="74" r="4" fill="#ffffff"/>
  <circle cx="72" cy="66" r="3" fill="#ffffff"/>
</svg>`;

// The curriculum-map application: a grid of linked course tiles.
const MALLAS_SVG = `
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128" width="128" height="128">
  <rect x="4" y="4" width="120" height="120" rx="28" fill="#0f766e"/>
  <path d="M40 40 L88 40 M40 40 L40 88 M88 40 L88 88 M40 88 L88 88" stroke="#99f6e4" stroke-width="5"/>
  <rect x="24" y="24" width="32" height="32" rx="8" fill="#ffffff"/>
  <rect x="72" y="24" width="32" height="32" rx="8" fill="#5eead4"/>
  <rect x="24" y="72" width="32" height="32" rx="8" fill="#5eead4"/>
  <rect x="72" y="72" width="32" height="32" rx="8" fill="#ffffff"/>
</svg>`;

export const BRAND_IMAGES = {
	web: svgDataAddress(LOGO_SVG),
	lab: svgDataAddress(LAB_SVG),
	mallas: svgDataAddress(MALLAS_SVG)
} as const;
