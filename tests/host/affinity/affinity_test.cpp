// Pinning the calling thread confines that thread only: threads created
// afterwards, and the process's affinity as libraries query it, are not
// narrowed.

#include "host/thread_affinity.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <thread>

namespace {

cpu_set_t threadAffinity() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(pthread_getaffinity_np(pthread_self(), sizeof set, &set), 0);
    return set;
}

int lowestCpu(const cpu_set_t& set) {
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
        if (CPU_ISSET(cpu, &set)) return cpu;
    }
    return -1;
}

void* reportAffinity(void* out) {
    *static_cast<cpu_set_t*>(out) = threadAffinity();
    return nullptr;
}

}  // namespace

TEST(HostAffinity, ThreadsCreatedAfterPinningAreNotPinned) {
    const cpu_set_t original = threadAffinity();
    if (CPU_COUNT(&original) < 2) GTEST_SKIP() << "needs two processors to tell pinned from unpinned";
    int first = lowestCpu(original);
    ASSERT_LT(first, 64);

    DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(1) << first);
    ASSERT_NE(previous, 0u);
    EXPECT_TRUE(previous & (DWORD_PTR(1) << first));

    cpu_set_t pinned = threadAffinity();
    EXPECT_EQ(CPU_COUNT(&pinned), 1) << "the calling thread is pinned";
    EXPECT_TRUE(CPU_ISSET(first, &pinned));

    cpu_set_t seen;
    std::thread([&] { seen = threadAffinity(); }).join();
    EXPECT_TRUE(CPU_EQUAL(&seen, &original)) << "a std::thread runs wherever the process may run";

    cpu_set_t seenByPthread;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, reportAffinity, &seenByPthread), 0);
    pthread_join(thread, nullptr);
    EXPECT_TRUE(CPU_EQUAL(&seenByPthread, &original));

    // A thread given an affinity of its own keeps it.
    cpu_set_t own;
    CPU_ZERO(&own);
    CPU_SET(lowestCpu(original), &own);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setaffinity_np(&attr, sizeof own, &own);
    ASSERT_EQ(pthread_create(&thread, &attr, reportAffinity, &seenByPthread), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(CPU_EQUAL(&seenByPthread, &own));

    // Libraries that size their thread pools by the process's affinity see
    // every processor; the calling thread's own query still sees the pin.
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(getpid(), sizeof process, &process), 0);
    EXPECT_TRUE(CPU_EQUAL(&process, &original));
    // Also through a set sized for only the first 64 processors (CPU_ALLOC),
    // as libraries sized for the machine ask.
    cpu_set_t* small = CPU_ALLOC(64);
    size_t smallSize = CPU_ALLOC_SIZE(64);
    if (sched_getaffinity(getpid(), smallSize, small) == 0) {
        for (int cpu = 0; cpu < 64; cpu++) {
            EXPECT_EQ(bool(CPU_ISSET_S(cpu, smallSize, small)), bool(CPU_ISSET(cpu, &original))) << "processor " << cpu;
        }
    }
    CPU_FREE(small);
    cpu_set_t self;
    ASSERT_EQ(sched_getaffinity(0, sizeof self, &self), 0);
    EXPECT_TRUE(CPU_EQUAL(&self, &pinned));

    // Pinning again replaces the pin and reports the one before.
    int second = -1;
    for (int cpu = first + 1; cpu < 64; cpu++) {
        if (CPU_ISSET(cpu, &original)) {
            second = cpu;
            break;
        }
    }
    if (second >= 0) {
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(1) << second), DWORD_PTR(1) << first);
        EXPECT_TRUE(CPU_ISSET(second, &(pinned = threadAffinity())));
    }
}

TEST(HostAffinity, RefusedMasksAndHandlesChangeNothing) {
    const cpu_set_t original = threadAffinity();
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
    EXPECT_EQ(SetThreadAffinityMask(nullptr, 1), 0u) << "only the calling thread's pseudo handle";
    int unavailable = -1;
    for (int cpu = 63; cpu >= 0; cpu--) {
        if (!CPU_ISSET(cpu, &original)) {
            unavailable = cpu;
            break;
        }
    }
    if (unavailable >= 0) {
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(1) << unavailable), 0u)
            << "a processor the process may not use";
    }
    cpu_set_t after = threadAffinity();
    EXPECT_TRUE(CPU_EQUAL(&after, &original));
}

// A thread that ends before its creator's pthread_create returns has a handle
// naming no thread; the creator must not then unpin itself by setting "its"
// affinity. Many short threads, joinable and detached, make the race likely.
TEST(HostAffinity, ShortLivedThreadsLeaveTheirCreatorPinned) {
    const cpu_set_t original = threadAffinity();
    if (CPU_COUNT(&original) < 2) GTEST_SKIP() << "needs two processors to tell pinned from unpinned";
    const int first = lowestCpu(original);
    ASSERT_LT(first, 64);
    ASSERT_NE(SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(1) << first), 0u);
    const cpu_set_t pinned = threadAffinity();
    pthread_attr_t detached;
    pthread_attr_init(&detached);
    pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
    auto nothing = [](void*) -> void* { return nullptr; };
    for (int i = 0; i < 2000; i++) {
        pthread_t thread;
        if (i % 2) {
            ASSERT_EQ(pthread_create(&thread, &detached, nothing, nullptr), 0);
        } else {
            ASSERT_EQ(pthread_create(&thread, nullptr, nothing, nullptr), 0);
            pthread_join(thread, nullptr);
        }
        const cpu_set_t now = threadAffinity();
        ASSERT_TRUE(CPU_EQUAL(&now, &pinned)) << "unpinned by thread " << i;
    }
    pthread_attr_destroy(&detached);
}
