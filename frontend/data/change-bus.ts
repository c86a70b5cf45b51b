import { nextTask } from './next-task';

export type Feature = 'semesters' | 'ramos' | 'schedule' | 'escenarios' | 'todos' | 'preferences';
export type EntityFeature = 'ramos' | 'schedule' | 'escenarios' | 'todos';
export type ChangeAction = 'created' | 'updated' | 'deleted';

export interface ChangeEvent {
	readonly semesterId: string;
	readonly feature: Feature;
	readonly entityId: string;
	readonly action: ChangeAction;
	readonly payload?: unknown;
	readonly deviceId: string;
	readonly origin: 'local' | 'remote';
	readonly timestamp: number;
}

export type ChangeHandler = (event: ChangeEvent) => void | Promise<void>;

export const FEATURE_CONFIG: Readonly<Record<Feature, { persist: boolean; sync: boolean }>> = {
	preferences: { persist: true, sync: false },
	ramos: { persist: true, sync: true },
	schedule: { persist: true, sync: true },
	escenarios: { persist: true, sync: true },
	semesters: { persist: true, sync: true },
	todos: { persist: true, sync: true }
};

export const PREFERENCES_ENTITY_ID = '__global__';

const queueKey = (event: Pick<ChangeEvent, 'semesterId' | 'feature'>) => `${event.semesterId}|${event.feature}`;

/** Single ordered queue: every handler finishes with an event before any handler sees the next. */
export class ChangeBus {
	private queue: Promise<void> = Promise.resolve();
	private handlers: { feature: Feature | null; handler: ChangeHandler }[] = [];
	/** Events emitted but not yet fully handled, by semester and feature. */
	private unhandled = new Map<string, number>();
	private batches = new WeakMap<ChangeEvent, readonly ChangeEvent[]>();
	private semesterIdProvider: () => string = () => '';

	constructor(readonly deviceId: string) {}

	setSemesterIdProvider(provider: () => string): void {
		this.semesterIdProvider = provider;
	}

	emit(feature: Feature, action: ChangeAction, entityId: string, semesterId?: string): void {
		this.enqueue(this.build(feature, action, entityId, semesterId));
	}

	/**
	 * Emits one event per record of a change made to many records at once (a calendar import),
	 * as many `emit` calls would, and marks them as one batch: handlers may treat the batch's
	 * first event as the whole change, so it is written once and sent together. The batch is
	 * handed over in a later task than the one that made the change: the page takes in the
	 * records and redraws in one task, and the write of the whole list comes in another, so
	 * neither holds up the page's frames for both.
	 */
	emitBatch(feature: Feature, action: ChangeAction, entityIds: readonly string[], semesterId?: string): void {
		const events = entityIds.map((id) => this.build(feature, action, id, semesterId));
		this.queue = this.queue.then(nextTask);
		for (const event of events) {
			this.batches.set(event, events);
			this.enqueue(event);
		}
	}

	/** Every event of the batch an event belongs to, in emit order; undefined for an event emitted alone. */
	batchOf(event: ChangeEvent): readonly ChangeEvent[] | undefined {
		return this.batches.get(event);
	}

	private build(feature: Feature, action: ChangeAction, entityId: string, semesterId?: string): ChangeEvent {
		return Object.freeze({
			semesterId: semesterId ?? this.semesterIdProvider(),
			feature,
			entityId,
			action,
			deviceId: this.deviceId,
			origin: 'local',
			timestamp: Date.now()
		});
	}

	private enqueue(event: ChangeEvent): void {
		const key = queueKey(event);
		this.unhandled.set(key, (this.unhandled.get(key) ?? 0) + 1);
		this.queue = this.queue.then(async () => {
			await this.deliver(event);
			const left = this.unhandled.get(key)! - 1;
			if (left === 0) this.unhandled.delete(key);
			else this.unhandled.set(key, left);
		});
	}

	/**
	 * Whether an event of the same semester and feature waits behind this one. A handler
	 * that writes the feature's whole current state may then leave the write to that later
	 * event, which sees this change too: a bulk import costs one write, not one per record.
	 */
	hasLaterQueued(event: ChangeEvent): boolean {
		return (this.unhandled.get(queueKey(event)) ?? 0) > 1;
	}

	/** Whether an event of that semester and feature was emitted and is not yet fully handled. */
	hasUnhandled(semesterId: string, feature: Feature): boolean {
		return this.unhandled.has(queueKey({ semesterId, feature }));
	}

	subscribe(feature: Feature, handler: ChangeHandler): () => void {
		return this.add({ feature, handler });
	}

	subscribeAll(handler: ChangeHandler): () => void {
		return this.add({ feature: null, handler });
	}

	/**
	 * Runs a task in the queue, after every event emitted so far and before any emitted later;
	 * resolves or rejects with it. Changes from elsewhere go in this way, so they never cross a
	 * local change half handled.
	 */
	run<T>(task: () => Promise<T>): Promise<T> {
		const result = this.queue.then(task);
		this.queue = result.then(
			() => undefined,
			() => undefined
		);
		return result;
	}

	/** Resolves once every event emitted so far, and any emitted meanwhile, has been handled. */
	async settled(): Promise<void> {
		let tail: Promise<void>;
		do {
			tail = this.queue;
			await tail;
		} while (tail !== this.queue);
	}

	private add(entry: { feature: Feature | null; handler: ChangeHandler }): () => void {
		this.handlers.push(entry);
		return () => {
			this.handlers = this.handlers.filter((h) => h !== entry);
		};
	}

	private async deliver(event: ChangeEvent): Promise<void> {
		for (const { feature, handler } of [...this.handlers]) {
			if (feature !== null && feature !== event.feature) continue;
			try {
				await handler(event);
			} catch (error) {
				console.error('[ChangeBus] Handler falló para evento:', event, error);
			}
		}
	}
}
