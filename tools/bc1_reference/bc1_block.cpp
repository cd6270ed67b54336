/*
 * Decodes a BC1 block by building a four-entry palette from its two endpoints and looking up
 * sixteen 2-bit indices in it. Colours are held as sixths, since both 2 and 3 divide six and
 * integers then carry the exact mixes. The 8-bit decoder runs the same path with truncation and
 * divides by six at the end.
 */
#include "tools/bc1_reference/bc1_block.h"

namespace {

uint16_t endpoint(const uint8_t* bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

// Replicating the top bits makes the range reach both ends: 31 becomes 248 | 7 = 255, and 0 stays
// 0.
void expand565(uint16_t value, int rgb[3]) {
    const int r = value >> 11, g = (value >> 5) & 63, b = value & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// Six times the mix (weight0 e0 + weight1 e1) / (weight0 + weight1).
int mixInSixths(int e0, int e1, int weight0, int weight1, BC1Rounding rounding) {
    // With e0 = 10, e1 = 12 and weights 2 and 1 the sum is 32: truncating gives 60, rounding 66,
    // exact 64.
    const int sum = weight0 * e0 + weight1 * e1, divisor = weight0 + weight1;
    switch (rounding) {
    case BC1_TRUNCATE: return 6 * (sum / divisor);
    case BC1_ROUND: return 6 * ((2 * sum + divisor) / (2 * divisor));
    case BC1_EXACT:
    case BC1_ROUNDING_COUNT: break;
    }
    return 6 * sum / divisor;  // exact: the divisor divides six
}

}  // namespace

// Equal endpoints count as three-colour, since the comparison is strict.
bool isFourColourBlock(const uint8_t block[8]) { return endpoint(block) > endpoint(block + 2); }

bool usesThreeColourBlack(const uint8_t block[8]) {
    if (isFourColourBlock(block)) return false;
    for (int i = 4; i < 8; ++i)
        for (int shift = 0; shift < 8; shift += 2)
            if (((block[i] >> shift) & 3) == 3) return true;
    return false;
}

void decodeBC1BlockInSixths(const uint8_t block[8], BC1Rounding rounding, int sixths[16][3]) {
    int e0[3], e1[3], palette[4][3];
    expand565(endpoint(block), e0);
    expand565(endpoint(block + 2), e1);
    const bool fourColours = isFourColourBlock(block);
    for (int c = 0; c < 3; ++c) {
        palette[0][c] = 6 * e0[c];
        palette[1][c] = 6 * e1[c];
        palette[2][c] =
            fourColours ? mixInSixths(e0[c], e1[c], 2, 1, rounding) : mixInSixths(e0[c], e1[c], 1, 1, rounding);
        palette[3][c] = fourColours ? mixInSixths(e0[c], e1[c], 1, 2, rounding) : 0;
    }
    const uint32_t indices =
        uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
    for (int k = 0; k < 16; ++k) {
        const int* colour = palette[(indices >> (2 * k)) & 3];
        for (int c = 0; c < 3; ++c) sixths[k][c] = colour[c];
    }
}

void decodeBC1Block(const uint8_t block[8], uint8_t rgb[16][3]) {
    int sixths[16][3];
    decodeBC1BlockInSixths(block, BC1_TRUNCATE, sixths);
    // No remainder is lost, as truncated entries are multiples of six.
    for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 3; ++c) rgb[k][c] = uint8_t(sixths[k][c] / 6);
}
