import { describe, expect, it, vi } from 'vitest';
import { loadInTurn } from './section-code';

describe('section code loaded in turn', () => {
	it('loads one path at a time, in order, and goes on past one that fails', async () => {
		const events: string[] = [];
		const pending = new Map<string, () => void>();
		const load = (path: string) =>
			new Promise<void>((resolve, reject) => {
				events.push(`start ${path}`);
				pending.set(path, () => (path === '/notas/' ? reject(new Error('fetch failed')) : resolve()));
			});
		const done = loadInTurn(['/horarios/', '/notas/', '/ramos/'], load);
		const settle = async (path: string) => {
			await vi.waitUntil(() => pending.has(path));
			pending.get(path)!();
			events.push(`end ${path}`);
		};
		await settle('/horarios/');
		await settle('/notas/');
		await settle('/ramos/');
		await done;
		expect(events).toEqual(['start /horarios/', 'end /horarios/', 'start /notas/', 'end /notas/', 'start /ramos/', 'end /ramos/']);
	});
});
