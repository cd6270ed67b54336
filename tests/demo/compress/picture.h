#pragma once
// The picture the compression pass works on: 1024 x 1024 texels, four bytes
// each (red, green, blue, alpha), rows top first; its BC1 level of 256 x 256
// blocks; and the RGB PSNR between two pictures.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int PICTURE_SIZE = 1024;
constexpr int BLOCKS_PER_ROW = PICTURE_SIZE / 4;
constexpr size_t BC1_BLOCK_BYTES = 8;
constexpr size_t BC1_LEVEL_BYTES = size_t(BLOCKS_PER_ROW) * BLOCKS_PER_ROW * BC1_BLOCK_BYTES;

struct Picture {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(PICTURE_SIZE) * PICTURE_SIZE * 4);
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * PICTURE_SIZE + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * PICTURE_SIZE + x) * 4]; }
};

// Reads a file the image library reads (any plain 8-bit format; grey becomes
// grey RGB) and fits it to 1024 x 1024: a larger side is cropped about its
// centre, a smaller one padded with black after the picture (right and
// bottom), where the pass, reading past a smaller texture, sees black too.
// False with the reason in `error`.
bool loadPicture(const char* fileName, Picture* picture, std::string* error);

// Every block of a BC1 level (blocks in rows, BC1_LEVEL_BYTES) through the
// reference decoder; alpha is 255.
Picture decodeBC1Level(const std::vector<uint8_t>& blocks);

// 10 log10(255^2 / MSE) over the red, green and blue of every texel; infinite
// for equal pictures.
double rgbPsnr(const Picture& a, const Picture& b);
