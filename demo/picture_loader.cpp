/*
 * Hands file names to one worker thread and returns results through a queue, with one mutex
 * guarding waiting, reading, finished and stopping. The worker drops the lock while it reads a
 * file, so request, pending and take never wait for a whole reading.
 */
#include "demo/picture_loader.h"

// The thread starts here, so worker must stay declared after the members that work() uses.
PictureLoader::PictureLoader(int side) : largestSide(side), worker(&PictureLoader::work, this) {}

PictureLoader::~PictureLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        waiting.clear();
    }
    wake.notify_one();
    worker.join();
}

void PictureLoader::request(const std::string& fileName) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        waiting = fileName;
    }
    wake.notify_one();
}

std::string PictureLoader::pending() const {
    std::lock_guard<std::mutex> lock(mutex);
    return waiting.empty() ? reading : waiting;
}

bool PictureLoader::take(Result* result) {
    std::lock_guard<std::mutex> lock(mutex);
    if (finished.empty()) return false;
    *result = std::move(finished.front());
    finished.pop_front();
    return true;
}

void PictureLoader::work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !waiting.empty(); });
        if (stopping) return;
        reading.swap(waiting);
        waiting.clear();
        // Only this thread changes reading, so its c_str() stays valid without the lock.
        lock.unlock();
        Result result;
        result.read = readPictureFile(reading.c_str(), largestSide, &result.picture, &result.error);
        lock.lock();
        finished.push_back(std::move(result));
        reading.clear();
    }
}
