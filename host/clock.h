#pragma once
// The high-resolution counter and sleeping.
//
// The counter is monotonic (it never goes back, whatever happens to the
// wall clock) and counts QueryPerformanceFrequency ticks per second.

#include "host/win_types.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

#define INFINITE 0xFFFFFFFFu

// Sleeps at least the given milliseconds (signals do not cut it short);
// 0 gives the processor to another thread.
void Sleep(DWORD milliseconds);
