#pragma once
// Progress on standard error: on a terminal one bar redrawn in place (files
// done, blocks per second, the picture at work); otherwise one plain line per
// finished file, which a log keeps readable. Before anything else is printed
// to the terminal the bar is cleared (clear), and drawn again by the next
// update.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

class Progress {
public:
    Progress(FILE* stream, bool terminal, size_t files);

    void started(const std::string& picture);
    // `blocks`: the BC1 blocks the file's levels hold (0 for a failure).
    void finished(const std::string& picture, size_t blocks);
    void clear();

private:
    double blocksPerSecond() const;
    void drawBar(const std::string& picture);

    FILE* stream;
    bool terminal;
    size_t files, filesDone = 0, blocksDone = 0;
    bool barShown = false;
    std::chrono::steady_clock::time_point start;
};
