#include "tools/bc1_reference/bc1_block.h"

namespace {

uint16_t endpoint(const uint8_t* bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

void expand565(uint16_t value, int rgb[3]) {
    const int r = value >> 11, g = (value >> 5) & 63, b = value & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

}  // namespace

bool isFourColourBlock(const uint8_t block[8]) { return endpoint(block) > endpoint(block + 2); }

void decodeBC1Block(const uint8_t block[8], uint8_t rgb[16][3]) {
    int palette[4][3];
    expand565(endpoint(block), palette[0]);
    expand565(endpoint(block + 2), palette[1]);
    const bool fourColours = isFourColourBlock(block);
    for (int c = 0; c < 3; ++c) {
        const int e0 = palette[0][c], e1 = palette[1][c];
        palette[2][c] = fourColours ? (2 * e0 + e1) / 3 : (e0 + e1) / 2;
        palette[3][c] = fourColours ? (e0 + 2 * e1) / 3 : 0;
    }
    const uint32_t indices = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 |
                             uint32_t(block[7]) << 24;
    for (int k = 0; k < 16; ++k) {
        const int* colour = palette[(indices >> (2 * k)) & 3];
        for (int c = 0; c < 3; ++c) rgb[k][c] = uint8_t(colour[c]);
    }
}
