// An in-memory `sync_entities` with the server's rules (sequence per write, max_sequence, row cap),
// for tests of the sync engine. `down` makes every request fail, as an outage does.
import type { BackendClient, BulkEntry, SyncedFeature, SyncRow, TableResult } from '../backend-client';

type Table = Pick<BackendClient, 'casUpdate' | 'insertIfNew' | 'getRow' | 'getWatermark' | 'changesSince' | 'bulkInsertIfNew'>;

const OUTAGE = { message: 'Failed to fetch', code: null, status: null };

export class FakeTable implements Table {
	rows: SyncRow[] = [];
	sequence = 0;
	down = false;
	/** Rows one answer holds at most, as the service's cap. */
	cap = Infinity;
	/** Requests by operation name, e.g. { changesSince: 3 }. */
	calls: Record<string, number> = {};
	/** The feature of every bulk insert sent. */
	bulkFeatures: string[] = [];
	private faults = new Map<string, number>();
	private holds = new Map<string, Promise<void>>();

	/** After `pass` more requests of the operation go through, the next one fails, once. */
	failOnce(operation: string, pass = 0): void {
		this.faults.set(operation, pass);
	}

	/** Requests of the operation wait, unanswered, until the returned release is called. */
	hold(operation: string): () => void {
		let release!: () => void;
		this.holds.set(operation, new Promise<void>((resolve) => (release = resolve)));
		return () => {
			this.holds.delete(operation);
			release();
		};
	}

	private async answer<T>(operation: string, value: () => T, absent: T): Promise<TableResult<T>> {
		this.calls[operation] = (this.calls[operation] ?? 0) + 1;
		const held = this.holds.get(operation);
		if (held) await held;
		const pass = this.faults.get(operation);
		if (pass === 0) this.faults.delete(operation);
		else if (pass !== undefined) this.faults.set(operation, pass - 1);
		if (this.down || pass === 0) return { value: absent, failure: OUTAGE };
		return { value: value(), failure: null };
	}

	private find(userId: string, semesterId: string, feature: string, entityId: string): SyncRow | undefined {
		return this.rows.find(
			(r) => r.user_id === userId && r.semester_id === semesterId && r.feature === feature && r.entity_id === entityId
		);
	}

	/** Writes a row as another device would. */
	put(row: Partial<SyncRow> & Pick<SyncRow, 'semester_id' | 'feature' | 'entity_id' | 'payload'>): SyncRow {
		const existing = this.find(row.user_id ?? 'u1', row.semester_id, row.feature, row.entity_id);
		const next: SyncRow = {
			user_id: 'u1',
			device_id: 'device-2',
			updated_at: new Date(0).toISOString(),
			...existing,
			...row,
			sequence: ++this.sequence
		};
		this.rows = this.rows.filter((r) => r !== existing).concat(next);
		return next;
	}

	row(semesterId: string, feature: string, entityId: string, userId = 'u1'): SyncRow | undefined {
		return this.find(userId, semesterId, feature, entityId);
	}

	getRow(userId: string, semesterId: string, feature: SyncedFeature, entityId: string) {
		return this.answer('getRow', () => structuredClone(this.find(userId, semesterId, feature, entityId) ?? null), null);
	}

	getWatermark(userId: string) {
		const mine = this.rows.filter((r) => r.user_id === userId);
		return this.answer('getWatermark', () => Math.max(0, ...mine.map((r) => r.sequence)), 0);
	}

	changesSince(userId: string, watermark: number, limit?: number) {
		const count = Math.min(limit ?? Infinity, this.cap);
		const rows = this.rows
			.filter((r) => r.user_id === userId && r.sequence > watermark)
			.sort((a, b) => a.sequence - b.sequence)
			.slice(0, count);
		return this.answer('changesSince', () => structuredClone(rows), []);
	}

	casUpdate(userId: string, semesterId: string, feature: SyncedFeature, entityId: string, payload: unknown, known: number, deviceId: string) {
		return this.answer(
			'casUpdate',
			() => {
				const row = this.find(userId, semesterId, feature, entityId);
				if (!row || row.sequence !== known) return null;
				return { sequence: this.put({ ...row, payload: structuredClone(payload), device_id: deviceId }).sequence };
			},
			null
		);
	}

	insertIfNew(userId: string, semesterId: string, feature: SyncedFeature, entityId: string, payload: unknown, deviceId: string) {
		return this.answer(
			'insertIfNew',
			() => {
				if (this.find(userId, semesterId, feature, entityId)) return null;
				const row = this.put({ user_id: userId, semester_id: semesterId, feature, entity_id: entityId, payload: structuredClone(payload), device_id: deviceId });
				return { sequence: row.sequence };
			},
			null
		);
	}

	bulkInsertIfNew(userId: string, semesterId: string, feature: SyncedFeature, entries: BulkEntry[], deviceId: string) {
		if (entries.length === 0) return Promise.resolve({ value: { inserted: new Map(), alreadyExisted: [] }, failure: null });
		this.bulkFeatures.push(feature);
		return this.answer(
			'bulkInsertIfNew',
			() => {
				const inserted = new Map<string, number>();
				for (const { entityId, payload } of entries) {
					if (this.find(userId, semesterId, feature, entityId)) continue;
					const row = this.put({ user_id: userId, semester_id: semesterId, feature, entity_id: entityId, payload: structuredClone(payload), device_id: deviceId });
					inserted.set(entityId, row.sequence);
				}
				return { inserted, alreadyExisted: entries.map((e) => e.entityId).filter((id) => !inserted.has(id)) };
			},
			{ inserted: new Map(), alreadyExisted: entries.map((e) => e.entityId) }
		);
	}
}
