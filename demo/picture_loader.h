#pragma once
// Reads picture files (demo/picture_file.h) on a thread of its own, so that a
// large file, a slow disk or a file that is still being written never holds
// up the frames.
//
// One file is read at a time, in the order asked; a request made while
// another waits replaces it (of several drops in quick succession the last
// one counts). Each finished reading is taken once, on the caller's thread.
// The destructor waits for the file being read, if any.

#include "demo/picture_file.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class PictureLoader {
public:
    explicit PictureLoader(int largestSide);
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    void request(const std::string& fileName);
    // The file being read or waiting, "" when none: what "loading ..." names.
    std::string pending() const;

    struct Result {
        bool read = false;
        PictureFile picture;  // when read
        std::string error;    // when not
    };
    // The oldest finished reading; false when none is waiting.
    bool take(Result* result);

private:
    void work();

    const int largestSide;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::string waiting, reading;
    std::deque<Result> finished;
    bool stopping = false;
    std::thread worker;
};
