import type { ClientInit, HandleClientError } from '@sveltejs/kit';
import { releaseCancelledAnimations } from './cancelled-animations';

export const init: ClientInit = () => {
	releaseCancelledAnimations();
};

export const handleError: HandleClientError = ({ error }) => {
	console.error(error);
};
