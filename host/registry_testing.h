#pragma once
// Fault injection for tests of the registry's writes: after `bytes` more
// bytes have been written, every write of a key file fails as on a full disk.
// A negative value turns the limit off (the default).
void registrySetWriteLimitForTesting(long long bytes);
