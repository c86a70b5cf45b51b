// Whether the device has a network, from the web view's flag and the window's events.
type Listener = (online: boolean) => void;

export class ConnectivityMonitor {
	online = $state(true);
	private listeners = new Set<Listener>();
	private readonly onOnline = () => this.set(true);
	private readonly onOffline = () => this.set(false);

	constructor(private readonly target: Pick<Window, 'addEventListener' | 'removeEventListener'> | null = globalThis.window ?? null) {
		this.online = globalThis.navigator?.onLine ?? true;
		this.register();
	}

	/** Listens to the window's events; an earlier registration goes first. */
	register(): void {
		if (!this.target) return;
		this.target.removeEventListener('online', this.onOnline);
		this.target.removeEventListener('offline', this.onOffline);
		this.target.addEventListener('online', this.onOnline);
		this.target.addEventListener('offline', this.onOffline);
	}

	/** Calls the listener on every change of the flag. */
	subscribe(listener: Listener): () => void {
		this.listeners.add(listener);
		return () => void this.listeners.delete(listener);
	}

	set(online: boolean): void {
		if (this.online === online) return;
		this.online = online;
		for (const listener of [...this.listeners]) listener(online);
	}
}

export const connectivityMonitor = new ConnectivityMonitor();
