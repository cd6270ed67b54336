/*
 * Counts finished files and their blocks and shows them on a stream, with a rate averaged over the
 * time since construction. On a terminal each update redraws the bar, which stays until clear
 * wipes it.
 */
#include "tools/varenna_compress/progress.h"

namespace {

constexpr int BAR_WIDTH = 30;

}  // namespace

Progress::Progress(FILE* s, bool t, size_t n)
    : stream(s), terminal(t), files(n), start(std::chrono::steady_clock::now()) {}

double Progress::blocksPerSecond() const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds > 0 ? double(blocksDone) / seconds : 0;
}

void Progress::drawBar(const std::string& picture) {
    // With 3 of 8 files done, 3 * 30 / 8 gives 11 marks and 19 dots. Zero files give a full bar
    // instead of a division by zero.
    const int filled = files ? int(filesDone * BAR_WIDTH / files) : BAR_WIDTH;
    std::string bar(size_t(filled), '#');
    bar.resize(BAR_WIDTH, '.');
    std::fprintf(stream, "\r\033[K[%s] %zu/%zu files, %.0f blocks/s  %s", bar.c_str(), filesDone, files,
                 blocksPerSecond(), picture.c_str());
    std::fflush(stream);
    barShown = true;
}

void Progress::started(const std::string& picture) {
    if (terminal) drawBar(picture);
}

void Progress::finished(const std::string& picture, size_t blocks) {
    ++filesDone;
    blocksDone += blocks;
    if (terminal) {
        // After the last file no picture is at work, so the bar names none.
        drawBar(filesDone == files ? std::string() : picture);
    } else {
        std::fprintf(stream, "varenna-compress: %zu/%zu files, %.0f blocks/s (%s)\n", filesDone, files,
                     blocksPerSecond(), picture.c_str());
    }
}

void Progress::clear() {
    if (!barShown) return;
    std::fprintf(stream, "\r\033[K");
    std::fflush(stream);
    barShown = false;
}
