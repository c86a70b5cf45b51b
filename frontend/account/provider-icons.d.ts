declare module 'virtual:provider-icons' {
	/** SVG inner markup and view box size of each bundled logo, by its icon-set name. */
	const icons: Record<
		'mdi:github' | 'mdi:google' | 'mdi:discord' | 'ic:baseline-discord',
		{ body: string; width: number; height: number }
	>;
	export default icons;
}
