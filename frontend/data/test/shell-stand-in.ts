// Tests run without the shell: modules that reach it when loaded (`$data` starts the sign-in
// manager, which reads its session file) talk to an in-memory store instead.
import { setInvoke } from '../../native/invoke';
import { createStoreStandIn } from './store-stand-in';

setInvoke(createStoreStandIn().invoke);
