// The atlas of the levels below level 0: every level on block boundaries,
// none overlapping another, all within the largest texture for a level 0 of
// up to 8192 a side; each level's blocks come back from where it lies.

#include "tools/varenna_compress/level_atlas.h"

#include "tools/varenna_compress/mip_chain.h"

#include <gtest/gtest.h>

namespace {

// The sizes of levels 1 and below of a chain from width x height.
std::vector<std::pair<int, int>> levelsBelow(int width, int height) {
    std::vector<std::pair<int, int>> sizes;
    for (int l = 1; l < mipLevelCount(width, height); ++l)
        sizes.emplace_back(std::max(1, width >> l), std::max(1, height >> l));
    return sizes;
}

bool overlap(const AtlasPlace& a, const AtlasPlace& b) {
    auto padded = [](int texels) { return (texels + 3) / 4 * 4; };
    return a.x < b.x + padded(b.width) && b.x < a.x + padded(a.width) && a.y < b.y + padded(b.height) &&
           b.y < a.y + padded(a.height);
}

TEST(VarennaCompressLevelAtlas, LevelsLieApartOnBlocksWithinTheLargestTexture) {
    const int sizes[][2] = {{8192, 8192}, {8192, 1}, {1, 8192}, {8192, 4100}, {37, 12}, {2, 2}, {3, 5}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        const std::vector<std::pair<int, int>> levels = levelsBelow(size[0], size[1]);
        const AtlasLayout layout = layOutLevels(levels);
        ASSERT_EQ(layout.places.size(), levels.size());
        EXPECT_LE(layout.width, 8192);
        EXPECT_LE(layout.height, 8192);
        EXPECT_EQ(layout.width % 4, 0);
        EXPECT_EQ(layout.height % 4, 0);
        for (size_t i = 0; i < levels.size(); ++i) {
            const AtlasPlace& place = layout.places[i];
            EXPECT_EQ(place.width, levels[i].first);
            EXPECT_EQ(place.height, levels[i].second);
            EXPECT_EQ(place.x % 4, 0);
            EXPECT_EQ(place.y % 4, 0);
            EXPECT_LE(place.x + place.width, layout.width);
            EXPECT_LE(place.y + place.height, layout.height);
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(place, layout.places[j])) << i << " and " << j;
        }
    }
}

// Each level padded by its own last column and row, and its blocks taken
// back from its place: here a level's blocks are numbered by the atlas
// block they come from.
TEST(VarennaCompressLevelAtlas, PaddingAndBlocksAreEachLevelsOwn) {
    std::vector<Picture> levels;
    for (const auto& size : levelsBelow(10, 7)) {  // 5 x 3, 2 x 1, 1 x 1
        Picture level(size.first, size.second);
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x) {
                uint8_t* t = level.at(x, y);
                t[0] = uint8_t(10 * levels.size() + 1), t[1] = uint8_t(x), t[2] = uint8_t(y), t[3] = 255;
            }
        levels.push_back(level);
    }
    const LevelAtlas atlas = packLevels(levels);
    for (size_t l = 0; l < levels.size(); ++l) {
        const AtlasPlace& place = atlas.layout.places[l];
        for (int y = 0; y < (place.height + 3) / 4 * 4; ++y)
            for (int x = 0; x < (place.width + 3) / 4 * 4; ++x) {
                const uint8_t* t = atlas.picture.at(place.x + x, place.y + y);
                EXPECT_EQ(t[0], 10 * l + 1);
                EXPECT_EQ(t[1], std::min(x, place.width - 1)) << "level " << l << " texel " << x << ", " << y;
                EXPECT_EQ(t[2], std::min(y, place.height - 1)) << "level " << l << " texel " << x << ", " << y;
            }
    }
    // Atlas blocks numbered in their first byte.
    const size_t atlasBlocksWide = size_t(atlas.picture.width / 4), atlasBlocksHigh = size_t(atlas.picture.height / 4);
    std::vector<uint8_t> atlasBlocks(atlasBlocksWide * atlasBlocksHigh * BC1_BLOCK_BYTES);
    for (size_t b = 0; b < atlasBlocksWide * atlasBlocksHigh; ++b) atlasBlocks[b * BC1_BLOCK_BYTES] = uint8_t(b);
    for (size_t l = 0; l < levels.size(); ++l) {
        const AtlasPlace& place = atlas.layout.places[l];
        const std::vector<uint8_t> blocks = levelBlocks(atlas, l, atlasBlocks);
        const size_t blocksWide = size_t(place.width + 3) / 4, blocksHigh = size_t(place.height + 3) / 4;
        ASSERT_EQ(blocks.size(), blocksWide * blocksHigh * BC1_BLOCK_BYTES);
        for (size_t by = 0; by < blocksHigh; ++by)
            for (size_t bx = 0; bx < blocksWide; ++bx)
                EXPECT_EQ(blocks[(by * blocksWide + bx) * BC1_BLOCK_BYTES],
                          uint8_t((place.y / 4 + by) * atlasBlocksWide + place.x / 4 + bx));
    }
}

}  // namespace
