/*
 * Turns the blocks of one or more BC1 levels into a DDS file through the image library. Sizes are
 * checked first, then the levels are copied into one allocation and saved, so a refused level
 * leaves no file behind.
 */
#include "tools/varenna_compress/bc1_dds.h"

#include "image/image.h"

#include <cstdlib>
#include <cstring>

bool writeBC1DDS(const std::vector<std::vector<uint8_t>>& levels, int width, int height, const char* fileName,
                 std::string* error) {
    Image image;
    image.width = width;
    image.height = height;
    image.depth = 1;
    image.mipCount = int(levels.size());
    image.format = FORMAT_DXT1;
    for (int l = 0; l < image.mipCount; ++l) {
        // The copy below takes each level's own byte count, so a wrong one would run into its
        // neighbour.
        if (levels[size_t(l)].size() != image.getMipChainSize(l, 1)) {
            *error = std::string(fileName) + ": level " + std::to_string(l) + " has the wrong number of blocks";
            return false;
        }
    }
    image.pixels = static_cast<unsigned char*>(std::malloc(image.getMipChainSize(0, image.mipCount)));
    if (!image.pixels) {
        *error = std::string(fileName) + ": out of memory";
        return false;
    }
    for (int l = 0; l < image.mipCount; ++l)
        std::memcpy(image.getPixels(l), levels[size_t(l)].data(), levels[size_t(l)].size());
    if (!image.saveDDS(fileName)) {
        *error = imageLastError();
        return false;
    }
    return true;
}
