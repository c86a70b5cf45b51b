// Every polling adapter a test connects polls on its own timer until it is stopped. One left
// running by an earlier test polls on, and re-arms its timer under a later test's fake clock,
// where that test would count it. Each adapter is stopped after the test that connected it.
import { afterEach } from 'vitest';
import { PollingSyncAdapter } from '../polling-adapter';

const connected = new Set<PollingSyncAdapter>();
const connect = PollingSyncAdapter.prototype.connect;
PollingSyncAdapter.prototype.connect = function (this: PollingSyncAdapter) {
	connected.add(this);
	return connect.call(this);
};

afterEach(async () => {
	const adapters = [...connected];
	connected.clear();
	await Promise.all(adapters.map((adapter) => adapter.stop()));
});
