/*
 * Loads image files into RGBA8 pictures, turns BC1 levels back into pictures, and scores how far a
 * picture is from another or from its blocks. Both loaders share one reading step and differ in
 * how they fit the result. The two walks over blocks use the same indexing and skip texels outside
 * the picture, so padding in edge blocks never counts. The comparisons add up squared differences
 * and hand the sum to one PSNR formula.
 */
#include "tools/bc1_reference/picture.h"

#include "demo/picture_file.h"
#include "tools/bc1_reference/bc1_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The file as the demo reads it (RGBA8 at its own size: grey replicated,
// 16-bit, float and packed channels brought down to 8 bits), never halved.
bool readRgba(const char* fileName, PictureFile* file, std::string* error) {
    return readPictureFile(fileName, std::numeric_limits<int>::max(), file, error);
}

}  // namespace

bool loadPicture(const char* fileName, Picture* picture, std::string* error) {
    PictureFile file;
    if (!readRgba(fileName, &file, error)) return false;
    *picture = Picture();
    // Each axis is cropped on its own: a width of 1500 starts at column (1500 - 1024) / 2 = 238,
    // while a height of 700 starts at row 0 and leaves 324 rows of padding.
    const int fromX = file.width > PICTURE_SIZE ? (file.width - PICTURE_SIZE) / 2 : 0;
    const int fromY = file.height > PICTURE_SIZE ? (file.height - PICTURE_SIZE) / 2 : 0;
    const int columns = std::min(file.width, PICTURE_SIZE), rows = std::min(file.height, PICTURE_SIZE);
    for (int y = 0; y < rows; ++y)
        std::memcpy(picture->at(0, y), &file.rgba[(size_t(y + fromY) * file.width + fromX) * 4], size_t(columns) * 4);
    // Runs over the padding too, whose zeroed texels would otherwise stay transparent.
    for (int y = 0; y < PICTURE_SIZE; ++y)
        for (int x = 0; x < PICTURE_SIZE; ++x) picture->at(x, y)[3] = 255;
    return true;
}

bool loadWholePicture(const char* fileName, Picture* picture, std::string* error) {
    PictureFile file;
    if (!readRgba(fileName, &file, error)) return false;
    picture->width = file.width;
    picture->height = file.height;
    picture->rgba = std::move(file.rgba);
    return true;
}

Picture decodeBC1Level(const std::vector<uint8_t>& blocks, int width, int height) {
    Picture picture(width, height);
    const int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx) {
            uint8_t rgb[16][3];
            decodeBC1Block(&blocks[(size_t(by) * blocksWide + bx) * BC1_BLOCK_BYTES], rgb);
            for (int k = 0; k < 16; ++k) {
                // The low two bits of k are the column and the high two the row: k = 6 is column
                // 2, row 1 of the block.
                const int x = bx * 4 + (k & 3), y = by * 4 + (k >> 2);
                if (x >= width || y >= height) continue;
                uint8_t* texel = picture.at(x, y);
                std::memcpy(texel, rgb[k], 3);
                texel[3] = 255;
            }
        }
    return picture;
}

namespace {

double psnrOfSquaredErrorSum(double sum, const Picture& picture) {
    const double mse = sum / (double(picture.width) * picture.height * 3);
    // Equal pictures would divide by zero here, so they are answered first.
    return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

double rgbPsnr(const Picture& a, const Picture& b) {
    double sum = 0;
    // The length comes from `a` alone, so `b` must hold at least as many texels.
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            const double d = double(a.rgba[i + c]) - double(b.rgba[i + c]);
            sum += d * d;
        }
    return psnrOfSquaredErrorSum(sum, a);
}

BC1Error bc1Error(const Picture& source, const std::vector<uint8_t>& blocks, BC1Rounding rounding) {
    // Summed in 36ths (sixths squared) as whole numbers: exact in 64 bits.
    int64_t sum = 0, largest = 0;
    const int blocksWide = (source.width + 3) / 4, blocksHigh = (source.height + 3) / 4;
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx) {
            int sixths[16][3];
            decodeBC1BlockInSixths(&blocks[(size_t(by) * blocksWide + bx) * BC1_BLOCK_BYTES], rounding, sixths);
            for (int k = 0; k < 16; ++k) {
                const int x = bx * 4 + (k & 3), y = by * 4 + (k >> 2);
                if (x >= source.width || y >= source.height) continue;
                const uint8_t* texel = source.at(x, y);
                for (int c = 0; c < 3; ++c) {
                    // A texel of 100 against a decoded 99 2/3 is 600 - 598 = 2, which adds 4; 4 /
                    // 36 is the 1/9 that a difference of 1/3 squares to.
                    const int64_t d = 6 * int64_t(texel[c]) - sixths[k][c];
                    sum += d * d;
                    largest = std::max(largest, d < 0 ? -d : d);
                }
            }
        }
    return {psnrOfSquaredErrorSum(double(sum) / 36, source), double(largest) / 6};
}

double bc1Psnr(const Picture& source, const std::vector<uint8_t>& blocks, BC1Rounding rounding) {
    return bc1Error(source, blocks, rounding).psnr;
}
