#pragma once
// Thread affinity with the meaning the program relies on: pinning a thread
// confines that thread only. Threads created afterwards, by the program or by
// a library (the software rasteriser's workers among them), run on every
// processor the process could use before the pin, and the process's own
// affinity, as libraries query it, is not narrowed by pinning a thread.
//
// On Linux a new thread inherits its creator's affinity and the process's
// affinity is its main thread's. This module therefore wraps thread creation
// (pthread_create, exported from the program so that libraries loaded later
// use it too) and the query of the process's affinity (sched_getaffinity for
// the process id): both only step in once SetThreadAffinityMask has pinned a
// thread, and a thread created with an affinity of its own keeps it.

#include "host/win_types.h"

// The pseudo handle of the calling thread.
HANDLE GetCurrentThread();

// Bit i of mask is processor i (the first 64). Only the calling thread's
// pseudo handle is accepted. Returns the thread's previous mask, or 0 when
// the handle or the mask is refused (a mask with no processor the process
// may use).
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);
