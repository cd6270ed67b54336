// Thread pinning without inheritance: see thread_affinity.h.

#include "host/thread_affinity.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

HANDLE const currentThreadPseudoHandle = reinterpret_cast<HANDLE>(intptr_t(-2));

// The process's affinity before any pin; valid once pinned is true.
cpu_set_t unconfined;
std::atomic<bool> pinned{false};
std::mutex pinMutex;

typedef int (*PthreadCreate)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
typedef int (*SchedGetaffinity)(pid_t, size_t, cpu_set_t*);

template <typename F>
F nextSymbol(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        fprintf(stderr, "host: %s not found: %s\n", name, dlerror());
        abort();
    }
    return reinterpret_cast<F>(symbol);
}

int realSchedGetaffinity(pid_t pid, size_t size, cpu_set_t* set) {
    static SchedGetaffinity real = nextSymbol<SchedGetaffinity>("sched_getaffinity");
    return real(pid, size, set);
}

// What a thread started from a pinned one needs: its routine, and the flag
// by which its creator says it is done with the thread's handle. Owned by the
// new thread once `released` is set.
struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
    std::atomic<bool> released{false};
};

void* startUnconfined(void* p) {
    ThreadStart* start = static_cast<ThreadStart*>(p);
    pthread_setaffinity_np(pthread_self(), sizeof unconfined, &unconfined);
    // The thread must not end before its creator has set its affinity: the
    // handle of a thread that has ended names no thread (its id reads 0),
    // and setting the affinity of id 0 would unpin the creator itself.
    while (!start->released.load(std::memory_order_acquire)) sched_yield();
    void* (*routine)(void*) = start->routine;
    void* argument = start->argument;
    delete start;
    return routine(argument);
}

// True when the attributes give the thread an affinity of its own (without
// one, glibc reports every processor).
bool hasOwnAffinity(const pthread_attr_t* attr) {
    if (!attr) return false;
    cpu_set_t set;
    if (pthread_attr_getaffinity_np(attr, sizeof set, &set) != 0) return false;
    return CPU_COUNT(&set) < CPU_SETSIZE;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* argument) {
    static PthreadCreate real = nextSymbol<PthreadCreate>("pthread_create");
    if (!pinned.load() || hasOwnAffinity(attr)) return real(thread, attr, routine, argument);
    // Callers are C code: no exception may leave here.
    ThreadStart* start = new (std::nothrow) ThreadStart;
    if (!start) return EAGAIN;
    start->routine = routine;
    start->argument = argument;
    int result = real(thread, attr, startUnconfined, start);
    if (result != 0) {
        delete start;
        return result;
    }
    // The new thread starts with its creator's pinned affinity and may wait
    // behind the creator on that one processor before it runs far enough to
    // free itself; freed from here, it is unconfined once this returns. It
    // waits for the release below, so its handle still names it (even a
    // detached thread's).
    pthread_setaffinity_np(*thread, sizeof unconfined, &unconfined);
    start->released.store(true, std::memory_order_release);
    return result;
}

// The process id asks for the process's affinity, which a pinned thread does
// not narrow; a thread id (or 0, the caller) asks for that thread's. The
// real call still runs first, so that a set too small for the kernel fails
// as it would; a smaller set that the kernel accepts gets the processors
// that fit in it.
extern "C" int sched_getaffinity(pid_t pid, size_t size, cpu_set_t* set) {
    int result = realSchedGetaffinity(pid, size, set);
    if (result != 0 || !pinned.load() || pid != getpid() || !set) return result;
    CPU_ZERO_S(size, set);
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
        if (CPU_ISSET(cpu, &unconfined)) CPU_SET_S(cpu, size, set);
    }
    return 0;
}

HANDLE GetCurrentThread() { return currentThreadPseudoHandle; }

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    if (thread != currentThreadPseudoHandle || mask == 0) return 0;
    std::lock_guard<std::mutex> lock(pinMutex);
    cpu_set_t allowed;
    if (pinned.load()) {
        allowed = unconfined;
    } else if (realSchedGetaffinity(getpid(), sizeof allowed, &allowed) != 0) {
        return 0;
    }
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    for (int cpu = 0; cpu < int(sizeof(DWORD_PTR) * 8); cpu++) {
        if ((mask >> cpu) & 1 && CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &wanted);
    }
    if (CPU_COUNT(&wanted) == 0) return 0;

    cpu_set_t previous;
    if (pthread_getaffinity_np(pthread_self(), sizeof previous, &previous) != 0) return 0;
    if (pthread_setaffinity_np(pthread_self(), sizeof wanted, &wanted) != 0) return 0;
    if (!pinned.load()) {
        unconfined = allowed;
        pinned.store(true);
    }
    DWORD_PTR previousMask = 0;
    for (int cpu = 0; cpu < int(sizeof(DWORD_PTR) * 8); cpu++) {
        if (CPU_ISSET(cpu, &previous)) previousMask |= DWORD_PTR(1) << cpu;
    }
    return previousMask;
}
