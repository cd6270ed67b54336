// Fuzz target: loadImage on a file with the extension FUZZ_EXTENSION (one
// target per file type). After a successful load the ends of the blocks the
// image claims are read, so a block smaller than its size fields shows up as
// an overflow.
#include "image/image.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

std::string folder;

void removeFolder() {
    std::string command = "rm -rf '" + folder + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", folder.c_str());
}

const std::string& inputPath() {
    static std::string path;
    if (path.empty()) {
        char pattern[] = "/tmp/varenna-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) abort();
        folder = pattern;
        atexit(removeFolder);
        path = folder + "/input" FUZZ_EXTENSION;
    }
    return path;
}

volatile unsigned sink;

// One byte per page and the last byte of the block, of each level and of the
// extra data: enough for the sanitizer to see a block shorter than claimed,
// and quick on the large pictures a few header bytes can ask for.
void touchAll(Image& image) {
    unsigned sum = 0;
    size_t size = image.getMipChainSize(0, image.mipCount);
    for (size_t i = 0; i < size; i += 4096) sum += image.pixels[i];
    if (size) sum += image.pixels[size - 1];
    for (int level = 0; level < image.mipCount; level++) {
        size_t levelSize = image.getMipChainSize(level, 1);
        if (levelSize) sum += image.getPixels(level)[levelSize - 1];
    }
    if (image.extraSize) sum += image.extraData[0] + image.extraData[image.extraSize - 1];
    sink = sum;
}

void loadAndUse(const char* path, unsigned flags) {
    Image image;
    if (!image.loadImage(path, flags)) return;
    if (image.format != FORMAT_NONE) touchAll(image);
    // Conversions run per pixel through floats; on small images only, so
    // that a few header bytes asking for a large picture stay quick.
    if (image.getPixelCount(image.mipCount) > (size_t(1) << 18)) return;
    if (image.unpackImage() || image.convert(FORMAT_RGBA8)) touchAll(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = inputPath();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) abort();
    if (size && fwrite(data, 1, size, file) != size) abort();
    fclose(file);
    loadAndUse(path.c_str(), 0);
    // Only the DDS reader looks at the flag.
    if (!strcmp(FUZZ_EXTENSION, ".dds")) loadAndUse(path.c_str(), LOAD_FIRST_LEVEL_ONLY);
    return 0;
}
