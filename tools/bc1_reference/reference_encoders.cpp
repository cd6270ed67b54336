/*
 * Compresses a picture to BC1 on the CPU with libsquish or stb_dxt, chosen by an enum value. The
 * output is sized before either library runs, because both write through a raw pointer into it.
 * libsquish spreads its own work through OpenMP; for stb_dxt the rows of blocks are dealt out to a
 * pool of threads that outlives the call.
 */
#include "tools/bc1_reference/reference_encoders.h"

#include <omp.h>
#include <squish.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

// stb_dxt's implementation, which needs memcpy declared before it.
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

const char* referenceEncoderName(ReferenceEncoder encoder) {
    // In the order of the enum, which indexes it; REFERENCE_COUNT is not a valid argument.
    static const char* const names[REFERENCE_COUNT] = {"squish-range", "squish-cluster", "squish-iterative", "stb",
                                                       "stb-hq"};
    return names[encoder];
}

namespace {

void encodeSquish(int fit, const Picture& picture, int threads, std::vector<uint8_t>* blocks) {
    omp_set_num_threads(threads);
    squish::CompressImage(picture.rgba.data(), picture.width, picture.height, blocks->data(), squish::kDxt1 | fit);
}

// A block over the picture's edge repeats its last column and row, as the
// device's pass does.
void encodeStbRows(int mode, const Picture& picture, int firstRow, int rowStep, uint8_t* blocks) {
    // Rows are dealt out in turn: with three threads, index 1 takes rows 1, 4, 7 and so on. No two
    // threads write the same block, so the output needs no lock.
    const int blocksWide = (picture.width + 3) / 4, blocksHigh = (picture.height + 3) / 4;
    for (int by = firstRow; by < blocksHigh; by += rowStep)
        for (int bx = 0; bx < blocksWide; ++bx) {
            uint8_t texels[16 * 4];
            for (int k = 0; k < 16; ++k)
                std::memcpy(texels + 4 * k,
                            picture.at(std::min(bx * 4 + (k & 3), picture.width - 1),
                                       std::min(by * 4 + (k >> 2), picture.height - 1)),
                            4);
            stb_compress_dxt_block(blocks + (size_t(by) * blocksWide + bx) * BC1_BLOCK_BYTES, texels, 0, mode);
        }
}

// Threads kept alive from one call to the next, as libsquish's OpenMP keeps
// its own: starting and joining threads on every picture would be timed with
// the encoder. A job runs as index 0 on the caller and 1..count-1 on workers.
class Workers {
public:
    ~Workers() {
        {
            // Set under the mutex so that a worker between testing its condition and going to
            // sleep can't miss the wake-up. The joins come after the lock is dropped, since
            // workers need the mutex to leave.
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
    }

    // `count` must be at least 1, and calls must not overlap, as there is one job slot. The pool
    // grows to the largest count asked for and never shrinks.
    void run(int count, const std::function<void(int index, int count)>& job) {
        std::unique_lock<std::mutex> lock(mutex);
        while (int(threads.size()) < count - 1) {
            // It starts waiting for the job after the current generation,
            // which is this one.
            const int index = int(threads.size()) + 1;
            // `seen` is copied here, under the lock and before the increment below; read later by
            // the thread itself, it could already be the new generation and the job would be
            // missed.
            threads.emplace_back([this, index, seen = generation] { work(index, seen); });
        }
        // A pointer to the caller's function is enough, because run returns only after the last
        // worker is through with it.
        current = &job;
        jobCount = count;
        unfinished = count - 1;
        ++generation;
        lock.unlock();
        wake.notify_all();
        job(0, count);
        lock.lock();
        finished.wait(lock, [this] { return unfinished == 0; });
        current = nullptr;
    }

private:
    void work(int index, unsigned seen) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Comparing generations makes a worker take a job once at most and ignore spurious
            // wake-ups.
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
            if (index >= jobCount) continue;  // not in this job
            const std::function<void(int, int)>* job = current;
            const int count = jobCount;
            lock.unlock();
            (*job)(index, count);
            lock.lock();
            if (--unfinished == 0) finished.notify_one();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, finished;
    std::vector<std::thread> threads;
    const std::function<void(int, int)>* current = nullptr;
    int jobCount = 0, unfinished = 0;
    unsigned generation = 0;
    bool stopping = false;
};

void encodeStb(int mode, const Picture& picture, int threads, std::vector<uint8_t>* blocks) {
    static Workers workers;
    uint8_t* out = blocks->data();
    workers.run(threads, [&](int index, int count) { encodeStbRows(mode, picture, index, count, out); });
}

}  // namespace

void encodeWithReference(ReferenceEncoder encoder, const Picture& picture, int threads, std::vector<uint8_t>* blocks) {
    // A 5 x 5 picture gets 2 x 2 blocks. The zeros remain if no encoder is matched.
    blocks->assign(size_t((picture.width + 3) / 4) * size_t((picture.height + 3) / 4) * BC1_BLOCK_BYTES, 0);
    switch (encoder) {
    case REFERENCE_SQUISH_RANGE: encodeSquish(squish::kColourRangeFit, picture, threads, blocks); break;
    case REFERENCE_SQUISH_CLUSTER: encodeSquish(squish::kColourClusterFit, picture, threads, blocks); break;
    case REFERENCE_SQUISH_ITERATIVE: encodeSquish(squish::kColourIterativeClusterFit, picture, threads, blocks); break;
    case REFERENCE_STB: encodeStb(STB_DXT_NORMAL, picture, threads, blocks); break;
    case REFERENCE_STB_HIGH_QUALITY: encodeStb(STB_DXT_HIGHQUAL, picture, threads, blocks); break;
    case REFERENCE_COUNT: break;
    }
}
