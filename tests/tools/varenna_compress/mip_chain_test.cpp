// The mipmap chain's levels: their count and sizes, the box filter's shares
// on odd sides, and the filter working in linear light.

#include "tools/varenna_compress/mip_chain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> flat(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, a});
    return rgba;
}

TEST(VarennaCompressMipChain, LevelCountsAndSizesDownToOneByOne) {
    const struct {
        int width, height, levels;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 5, 3}, {6, 1, 3}, {1024, 1024, 11}, {1000, 600, 10}, {7, 7, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(mipLevelCount(c.width, c.height), c.levels) << c.width << " x " << c.height;
        // Halving level by level reaches 1 x 1 exactly at the last level.
        int w = c.width, h = c.height;
        std::vector<uint8_t> level = flat(w, h, 1, 2, 3, 4), below;
        for (int l = 1; l < c.levels; ++l) {
            halveInLinearLight(level.data(), w, h, &below);
            w = w / 2 > 0 ? w / 2 : 1;
            h = h / 2 > 0 ? h / 2 : 1;
            ASSERT_EQ(below.size(), size_t(w) * h * 4) << c.width << " x " << c.height << " level " << l;
            level.swap(below);
        }
        EXPECT_EQ(w * h, 1) << c.width << " x " << c.height;
    }
}

// Every 8-bit value of every channel comes through a halving unchanged on a
// flat picture, on even and odd sides: the shares add up to one and the
// round trip through linear light is exact.
TEST(VarennaCompressMipChain, FlatPicturesKeepTheirColour) {
    const int sizes[][2] = {{4, 2}, {5, 3}, {1, 7}};
    for (int v = 0; v < 256; ++v)
        for (const auto& size : sizes) {
            const std::vector<uint8_t> picture = flat(size[0], size[1], uint8_t(v), uint8_t(255 - v), uint8_t(v), 200);
            std::vector<uint8_t> below;
            halveInLinearLight(picture.data(), size[0], size[1], &below);
            for (size_t i = 0; i < below.size(); i += 4) {
                ASSERT_EQ(below[i], v);
                ASSERT_EQ(below[i + 1], 255 - v);
                ASSERT_EQ(below[i + 2], v);
                ASSERT_EQ(below[i + 3], 200);
            }
        }
}

// Black and white averaged as light is the sRGB value of half the light,
// 188 (0.5 linear is 0.7354 encoded); averaging the stored values would
// give 128, a darker grey than the eye sees from afar.
TEST(VarennaCompressMipChain, AveragesLightNotStoredValues) {
    std::vector<uint8_t> picture = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    std::vector<uint8_t> below;
    halveInLinearLight(picture.data(), 2, 2, &below);
    ASSERT_EQ(below.size(), 4u);
    EXPECT_EQ(below[0], 188);
    EXPECT_EQ(below[1], 188);
    EXPECT_EQ(below[2], 188);
    EXPECT_EQ(below[3], 255);
}

// Odd sides through alpha, which is averaged as it is: a side of 5 halves to
// two texels of 2.5 each, the middle one split between them; a side of 3 to
// one texel of all three; none is dropped.
TEST(VarennaCompressMipChain, OddSidesShareEveryTexel) {
    const struct {
        std::vector<uint8_t> alphas;
        std::vector<uint8_t> expected;
    } cases[] = {
        {{0, 0, 100, 250, 250}, {20, 220}},  // (0 + 0 + 50) / 2.5, (50 + 250 + 250) / 2.5
        {{30, 60, 90}, {60}},
        {{10, 20, 30, 50}, {15, 40}},
        {{77}, {77}},
    };
    for (const auto& c : cases) {
        const int n = int(c.alphas.size());
        // As a row and as a column: both directions filter alike.
        for (const bool row : {true, false}) {
            std::vector<uint8_t> picture;
            for (uint8_t a : c.alphas) picture.insert(picture.end(), {128, 128, 128, a});
            std::vector<uint8_t> below;
            halveInLinearLight(picture.data(), row ? n : 1, row ? 1 : n, &below);
            ASSERT_EQ(below.size(), c.expected.size() * 4) << n;
            for (size_t i = 0; i < c.expected.size(); ++i) {
                EXPECT_EQ(below[i * 4 + 3], c.expected[i])
                    << n << " texels, texel " << i << (row ? " in a row" : " in a column");
                EXPECT_EQ(below[i * 4], 128);
            }
        }
    }
}

}  // namespace
