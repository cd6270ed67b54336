/*
 * Places levels on a grid of 4 x 4 blocks, copies their texels there and later cuts each level's
 * blocks back out of the compressed whole. The layout is kept with the picture because levelBlocks
 * needs the same places that packLevels filled.
 */
#include "tools/varenna_compress/level_atlas.h"

#include <algorithm>
#include <cstring>

namespace {

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8.
int wholeBlocks(int texels) { return (texels + 3) / 4 * 4; }

}  // namespace

AtlasLayout layOutLevels(const std::vector<std::pair<int, int>>& sizes) {
    AtlasLayout layout;
    int rowX = 0, rowY = 0;
    for (size_t l = 0; l < sizes.size(); ++l) {
        AtlasPlace place = {0, 0, sizes[l].first, sizes[l].second};
        if (l == 0) {
            rowY = wholeBlocks(place.height);
        } else {
            place.x = rowX;
            place.y = rowY;
            // Levels of 10 x 6, 5 x 3, 2 x 1 and 1 x 1 go to (0, 0), (0, 8), (8, 8) and (12, 8),
            // in an atlas of 16 x 12.
            rowX += wholeBlocks(place.width);
        }
        layout.width = std::max(layout.width, place.x + wholeBlocks(place.width));
        layout.height = std::max(layout.height, place.y + wholeBlocks(place.height));
        layout.places.push_back(place);
    }
    return layout;
}

LevelAtlas packLevels(const std::vector<Picture>& levels) {
    std::vector<std::pair<int, int>> sizes;
    for (const Picture& level : levels) sizes.emplace_back(level.width, level.height);
    LevelAtlas atlas;
    atlas.layout = layOutLevels(sizes);
    // An empty list still gives a picture of one whole block.
    atlas.picture = Picture(std::max(atlas.layout.width, 4), std::max(atlas.layout.height, 4));
    for (size_t l = 0; l < levels.size(); ++l) {
        const Picture& level = levels[l];
        const AtlasPlace& place = atlas.layout.places[l];
        for (int y = 0; y < wholeBlocks(level.height); ++y)
            for (int x = 0; x < wholeBlocks(level.width); ++x)
                std::memcpy(atlas.picture.at(place.x + x, place.y + y),
                            level.at(std::min(x, level.width - 1), std::min(y, level.height - 1)), 4);
    }
    return atlas;
}

std::vector<uint8_t> levelBlocks(const LevelAtlas& atlas, size_t index, const std::vector<uint8_t>& atlasBlocks) {
    const AtlasPlace& place = atlas.layout.places[index];
    const size_t atlasBlocksWide = size_t(atlas.picture.width / 4);
    const size_t blocksWide = size_t(place.width + 3) / 4, blocksHigh = size_t(place.height + 3) / 4;
    const size_t rowBytes = blocksWide * BC1_BLOCK_BYTES;
    std::vector<uint8_t> blocks(blocksHigh * rowBytes);
    for (size_t by = 0; by < blocksHigh; ++by) {
        // For a level at (8, 8) in an atlas 16 texels wide, the first block is 2 * 4 + 2 = 10, at
        // byte 80.
        const size_t from = ((size_t(place.y / 4) + by) * atlasBlocksWide + size_t(place.x / 4)) * BC1_BLOCK_BYTES;
        std::memcpy(&blocks[by * rowBytes], &atlasBlocks[from], rowBytes);
    }
    return blocks;
}
