// The graphics driver's own threads: Mesa's software rasteriser starts its
// workers when the first context is made, sized by the process's affinity.
// After the main thread is pinned they must still be many and unpinned.

#include "host/thread_affinity.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<pid_t> threadIds() {
    std::vector<pid_t> ids;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] != '.') ids.push_back(pid_t(atoi(entry->d_name)));
    }
    closedir(tasks);
    return ids;
}

}  // namespace

TEST(HostAffinityGl, DriverThreadsStartedAfterPinningAreNotPinned) {
    cpu_set_t original;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof original, &original), 0);
    if (CPU_COUNT(&original) < 3) GTEST_SKIP() << "needs three processors";
    if (getenv("LP_NUM_THREADS")) GTEST_SKIP() << "the rasteriser's thread count is fixed by LP_NUM_THREADS";
    int first = 0;
    while (!CPU_ISSET(first, &original)) first++;
    ASSERT_NE(SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(1) << first), 0u);

    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_Window* window = SDL_CreateWindow("gl", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();

    std::vector<pid_t> ids = threadIds();
    // Pinned naively, the rasteriser sees one processor and starts no worker
    // (two threads in all); here it starts one per processor.
    EXPECT_GE(ids.size(), size_t(CPU_COUNT(&original))) << "threads: " << ids.size();
    int unpinned = 0;
    for (pid_t id : ids) {
        if (id == getpid()) continue;
        cpu_set_t set;
        ASSERT_EQ(sched_getaffinity(id, sizeof set, &set), 0);
        EXPECT_TRUE(CPU_EQUAL(&set, &original)) << "thread " << id << " is confined";
        unpinned++;
    }
    EXPECT_GT(unpinned, 1);

    cpu_set_t main;
    ASSERT_EQ(sched_getaffinity(0, sizeof main, &main), 0);
    EXPECT_EQ(CPU_COUNT(&main), 1) << "the main thread stays pinned";

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
