// The sync adapters trace their steps on console.log ("[Sync:Noop] connect"), and every data
// layer a test builds says them again. Those lines are left out of the test output, so that a
// warning or an error stands out; every other line is printed. A test that reads them spies on
// console.log as usual.
const printLine: (...data: unknown[]) => void = console.log.bind(console);
console.log = (...data: unknown[]) => {
	if (typeof data[0] === 'string' && data[0].startsWith('[Sync:')) return;
	printLine(...data);
};

export {};
