#pragma once
// The pictures the compression pass is measured on: RGBA8 texels (red,
// green, blue, alpha), rows top first, of any size (1024 x 1024 unless made
// otherwise, the size the benchmark fits every photograph to); BC1 levels as
// the pass writes them (rows of ceil(width / 4) blocks); and the RGB PSNR
// between two pictures.

#include "demo/compress_pass.h"
#include "tools/bc1_reference/bc1_block.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int PICTURE_SIZE = 1024;
constexpr int BLOCKS_PER_ROW = PICTURE_SIZE / 4;
constexpr size_t BC1_LEVEL_BYTES = size_t(BLOCKS_PER_ROW) * BLOCKS_PER_ROW * BC1_BLOCK_BYTES;

struct Picture {
    int width = PICTURE_SIZE, height = PICTURE_SIZE;
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(PICTURE_SIZE) * PICTURE_SIZE * 4);

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4) {}
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Reads a file the image library reads, as the demo reads it
// (readPictureFile: grey becomes grey RGB, 16-bit, float and packed channels
// come down to 8 bits; block-compressed files are refused) and fits it to
// 1024 x 1024: a larger side is cropped about its centre, a smaller one padded with black after the picture (right and
// bottom), where the pass, reading past a smaller texture, sees black too.
// False with the reason in `error`.
bool loadPicture(const char* fileName, Picture* picture, std::string* error);

// Reads a file the image library reads, as above, at its own size.
bool loadWholePicture(const char* fileName, Picture* picture, std::string* error);

// Every block of a BC1 level of a width x height picture (rows of
// ceil(width / 4) blocks, as the pass reads them back) through the reference
// decoder, cropped to the picture; alpha is 255.
Picture decodeBC1Level(const std::vector<uint8_t>& blocks, int width = PICTURE_SIZE, int height = PICTURE_SIZE);

// 10 log10(255^2 / MSE) over the red, green and blue of every texel of two
// pictures of one size; infinite for equal pictures.
double rgbPsnr(const Picture& a, const Picture& b);

// The RGB PSNR of a BC1 level of `source` (rows of ceil(width / 4) blocks)
// against it, decoded with the thirds brought to whole numbers as
// `rounding` says (BC1_EXACT: not at all), cropped to the picture.
double bc1Psnr(const Picture& source, const std::vector<uint8_t>& blocks, BC1Rounding rounding);

// That PSNR and the largest difference of one channel of one texel, on the
// 8-bit scale (a multiple of 1/6 with exact thirds).
struct BC1Error {
    double psnr;
    double largest;
};
BC1Error bc1Error(const Picture& source, const std::vector<uint8_t>& blocks, BC1Rounding rounding);
