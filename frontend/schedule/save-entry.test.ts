import { describe, expect, it } from 'vitest';
import { createDataLayer } from '../data/test/test-fixture';
import { applySavedEntry } from './save-entry';

async function layerWith(...records: Record<string, unknown>[]) {
	const layer = createDataLayer();
	await layer.root.init();
	for (const r of records) layer.root.schedule.fromOne(r.id as string, r as never);
	await layer.settled();
	layer.events.length = 0;
	return layer;
}

describe('storing an edited entry', () => {
	it('overlays the stored entry; a field without value removes the stored one', async () => {
		const { root, events, settled } = await layerWith({
			id: 'e1', category: 'exam', date: '2026-05-14', startTime: '10:00', endTime: '11:00', title: 'Control',
			description: 'Sala B'
		});
		applySavedEntry(root.schedule, {
			id: 'e1', title: 'Control 2', description: undefined, category: 'exam', ramoId: undefined,
			date: '2026-05-15', startTime: undefined, endTime: undefined
		});
		await settled();
		expect(root.schedule.get('e1')).toStrictEqual({ id: 'e1', category: 'exam', date: '2026-05-15', title: 'Control 2' });
		expect(events.map((e) => [e.feature, e.action, e.entityId])).toEqual([['schedule', 'updated', 'e1']]);
	});

	it('saves nothing for an id that is no longer stored', async () => {
		const { root, events, settled } = await layerWith();
		applySavedEntry(root.schedule, { id: 'gone', category: 'exam', date: '2026-05-15' });
		await settled();
		expect([root.schedule.list(), events]).toEqual([[], []]);
	});

	it('adds an entry without id, leaving out the fields without value', async () => {
		const { root, events, settled } = await layerWith();
		applySavedEntry(root.schedule, {
			title: undefined, description: undefined, category: 'exam', ramoId: undefined, daysOfWeek: [1],
			startTime: '08:00', endTime: '09:30', recurrenceStart: undefined, recurrenceEnd: undefined
		});
		await settled();
		const [[id, stored]] = root.schedule.list();
		expect(stored).toStrictEqual({ id, category: 'exam', daysOfWeek: [1], startTime: '08:00', endTime: '09:30' });
		expect(events.map((e) => [e.feature, e.action, e.entityId])).toEqual([['schedule', 'created', id]]);
	});
});
