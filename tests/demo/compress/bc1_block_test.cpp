#include "tools/bc1_reference/bc1_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct RGB {
    int r, g, b;
};

// A block from two endpoints and the indices of the sixteen texels in row order.
void makeBlock(uint16_t e0, uint16_t e1, const int indices[16], uint8_t block[8]) {
    uint32_t bits = 0;
    for (int k = 0; k < 16; ++k) bits |= uint32_t(indices[k]) << (2 * k);
    const uint8_t bytes[8] = {uint8_t(e0),   uint8_t(e0 >> 8),   uint8_t(e1),         uint8_t(e1 >> 8),
                              uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    for (int i = 0; i < 8; ++i) block[i] = bytes[i];
}

struct PaletteCase {
    const char* what;
    uint16_t e0, e1;
    RGB palette[4];  // what indices 0 to 3 decode to
    bool fourColours;
};

// Endpoints: red 0xF800, blue 0x001F, level 16/32/16 is 0x8410, level 1 of
// red is 0x0800.
const PaletteCase paletteCases[] = {
    {"thirds between red and blue", 0xF800, 0x001F, {{255, 0, 0}, {0, 0, 255}, {170, 0, 85}, {85, 0, 170}}, true},
    {"bit replication of the middle levels",
     0x8410,
     0x0000,
     {{132, 130, 132}, {0, 0, 0}, {88, 86, 88}, {44, 43, 44}},
     true},
    {"thirds truncate: (2*8 + 0) / 3 = 5, 8 / 3 = 2",
     0x0800,
     0x0000,
     {{8, 0, 0}, {0, 0, 0}, {5, 0, 0}, {2, 0, 0}},
     true},
    {"e0 < e1: midpoint and black", 0x001F, 0xF800, {{0, 0, 255}, {255, 0, 0}, {127, 0, 127}, {0, 0, 0}}, false},
    {"e0 = e1: three colours too",
     0x8410,
     0x8410,
     {{132, 130, 132}, {132, 130, 132}, {132, 130, 132}, {0, 0, 0}},
     false},
    {"white and black", 0xFFFF, 0x0000, {{255, 255, 255}, {0, 0, 0}, {170, 170, 170}, {85, 85, 85}}, true},
};

TEST(BC1Block, PaletteOfEachIndex) {
    for (const PaletteCase& c : paletteCases) {
        SCOPED_TRACE(c.what);
        int indices[16];
        for (int k = 0; k < 16; ++k) indices[k] = k % 4;
        uint8_t block[8], rgb[16][3];
        makeBlock(c.e0, c.e1, indices, block);
        EXPECT_EQ(isFourColourBlock(block), c.fourColours);
        decodeBC1Block(block, rgb);
        for (int k = 0; k < 16; ++k) {
            const RGB& want = c.palette[k % 4];
            EXPECT_EQ(rgb[k][0], want.r) << "texel " << k;
            EXPECT_EQ(rgb[k][1], want.g) << "texel " << k;
            EXPECT_EQ(rgb[k][2], want.b) << "texel " << k;
        }
    }
}

// Index 3 is black only in a three-colour block, and only a texel there
// makes the block's black show.
TEST(BC1Block, ThreeColourBlack) {
    const struct {
        const char* what;
        uint16_t e0, e1;
        int lastIndex;  // of texel 15, the others at index 2
        bool black;
    } cases[] = {
        {"four colours, index 3", 0xF800, 0x001F, 3, false},
        {"three colours, indices 0 to 2 only", 0x001F, 0xF800, 1, false},
        {"three colours, index 3 in the last texel", 0x001F, 0xF800, 3, true},
        {"equal endpoints, index 3", 0x8410, 0x8410, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int indices[16];
        for (int k = 0; k < 16; ++k) indices[k] = k == 15 ? c.lastIndex : 2;
        uint8_t block[8];
        makeBlock(c.e0, c.e1, indices, block);
        EXPECT_EQ(usesThreeColourBlack(block), c.black);
    }
}

// The thirds and the half, in sixths of a level, under each way of bringing
// them to whole numbers (indices 2 and 3 of the red channel).
TEST(BC1Block, RoundingOfThirdsAndHalf) {
    struct Case {
        const char* what;
        uint16_t e0, e1;
        int sixths[BC1_ROUNDING_COUNT][2];  // index 2, index 3
    };
    const Case cases[] = {
        // 16 / 3 = 5.33 and 8 / 3 = 2.67.
        {"thirds of 8 and 0", 0x0800, 0x0000, {{32, 16}, {30, 12}, {30, 18}}},
        // 255 / 2 = 127.5; index 3 is black.
        {"half of 255 and 0", 0x001F, 0xF800, {{765, 0}, {762, 0}, {768, 0}}},
        {"exact multiples: 255 and 0", 0xF800, 0x0000, {{1020, 510}, {1020, 510}, {1020, 510}}},
    };
    const int indices[16] = {2, 3};
    for (const Case& c : cases)
        for (int r = 0; r < BC1_ROUNDING_COUNT; ++r) {
            SCOPED_TRACE(std::string(c.what) + ", rounding " + std::to_string(r));
            uint8_t block[8];
            makeBlock(c.e0, c.e1, indices, block);
            int sixths[16][3];
            decodeBC1BlockInSixths(block, BC1Rounding(r), sixths);
            const int channel = c.e0 == 0x001F ? 2 : 0;
            EXPECT_EQ(sixths[0][channel], c.sixths[r][0]);
            EXPECT_EQ(sixths[1][channel], c.sixths[r][1]);
        }
}

// Texel (i, j) takes the two bits at 2 (4j + i) and lands at 4j + i.
TEST(BC1Block, TexelOrder) {
    for (int k = 0; k < 16; ++k) {
        int indices[16] = {};
        indices[k] = 1;  // the blue endpoint
        uint8_t block[8], rgb[16][3];
        makeBlock(0xF800, 0x001F, indices, block);
        decodeBC1Block(block, rgb);
        for (int t = 0; t < 16; ++t)
            EXPECT_EQ(rgb[t][2], t == k ? 255 : 0) << "index at texel " << k << ", texel " << t;
    }
}

}  // namespace
