import { invoke } from './invoke';

/** Opens an address in the system's default handler (the browser for web addresses); rejects when the shell refuses it. */
export function openExternal(url: string): Promise<void> {
	return invoke<void>('plugin:opener|open_url', { url });
}
