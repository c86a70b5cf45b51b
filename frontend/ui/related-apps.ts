import { BRAND_IMAGES } from './brand-images';

export interface RelatedApp {
	id: string;
	icon: string;
	name: string;
	desc: string;
	href: string;
}

// The lab site's address is written here rather than read from the public settings.
export const RELATED_APPS: readonly RelatedApp[] = [
	{
		id: 'lab',
		icon: BRAND_IMAGES.lab,
		name: 'Zelbora Lab',
		desc: 'Prueba tus escenarios de notas en la web y compártelos.',
		href: 'https://lab.zelbora.app'
	},
	{
		id: 'mallas',
		icon: BRAND_IMAGES.mallas,
		name: 'Zelbora Mallas',
		desc: 'Explora la malla de tu carrera y planifica los próximos semestres.',
		href: 'https://mallas.zelbora.app'
	}
];
