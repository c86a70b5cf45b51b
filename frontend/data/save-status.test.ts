import { describe, expect, it } from 'vitest';
import type { ShellEvent, Unlisten } from '../native/events';
import { SaveStatus, WRITE_STATUS_EVENT, type WriteStatus } from './save-status.svelte';

const FULL = 'cannot write the store file: No space left on device';
const READ_ONLY = 'cannot create a temporary file in /datos: Read-only file system';

describe('save status', () => {
	it.each<[string, WriteStatus[], string | null]>([
		['no report', [], null],
		['a failure shows its reason', [{ path: 'zelbora.json', error: FULL }], FULL],
		['a later success clears it', [{ path: 'zelbora.json', error: FULL }, { path: 'zelbora.json', error: null }], null],
		[
			'a later failure brings its own reason',
			[{ path: 'zelbora.json', error: FULL }, { path: 'zelbora.json', error: READ_ONLY }],
			READ_ONLY
		],
		[
			'a success of another file leaves it',
			[{ path: 'zelbora.json', error: FULL }, { path: 'zelbora-auth.json', error: null }],
			FULL
		],
		[
			'it stays while another file still fails',
			[
				{ path: 'zelbora.json', error: FULL },
				{ path: 'zelbora-auth.json', error: READ_ONLY },
				{ path: 'zelbora-auth.json', error: null }
			],
			FULL
		],
		[
			'the latest failure is the one shown',
			[
				{ path: 'zelbora-auth.json', error: READ_ONLY },
				{ path: 'zelbora.json', error: FULL },
				{ path: 'zelbora-auth.json', error: READ_ONLY }
			],
			READ_ONLY
		],
		['a report without a file name is ignored', [{ error: FULL } as unknown as WriteStatus], null]
	])('%s', (_, reports, reason) => {
		const status = new SaveStatus();
		for (const report of reports) status.apply(report);
		expect(status.reason).toBe(reason);
	});

	it('follows the shell event until stopped', async () => {
		const status = new SaveStatus();
		let handler: ((event: ShellEvent<WriteStatus>) => void) | null = null;
		let heard = '';
		const unlisten: Unlisten = async () => {
			handler = null;
		};
		const stop = await status.watch(async (event, h) => {
			heard = event;
			handler = h;
			return unlisten;
		});
		expect(heard).toBe(WRITE_STATUS_EVENT);
		handler!({ event: WRITE_STATUS_EVENT, id: 1, payload: { path: 'zelbora.json', error: FULL } });
		expect(status.reason).toBe(FULL);
		await stop();
		expect(handler).toBeNull();
	});
});
