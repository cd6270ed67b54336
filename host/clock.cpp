// The counter on CLOCK_MONOTONIC, in nanoseconds.

#include "host/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before the multiplication, so the product is formed in 64 bits: 12 s and 5 ns give
    // 12000000005.
    count->QuadPart = LONGLONG(now.tv_sec) * 1000000000 + now.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 1000000000;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    while (milliseconds == INFINITE) {
        timespec day{86400, 0};
        nanosleep(&day, nullptr);
    }
    // tv_nsec must stay below one second, hence the split: 1500 ms is 1 s and 500000000 ns.
    timespec left{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000};
    // An interrupted nanosleep stores the remaining time in left, so the retry sleeps only the
    // rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}
