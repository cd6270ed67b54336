#pragma once
// The levels below level 0 side by side in one picture, so that one pass
// compresses them all: each pass costs a round trip to the device (targets
// of its size, a draw, a copy, a wait for the readback) that a level of a
// few texels does not repay.
//
// Layout: level 1 at the top left; levels 2, 3 ... in one row below it. Each
// level starts on a block boundary and is padded to whole blocks by
// repeating its last column and row, as the pass pads a picture's edge
// blocks, so every block of the atlas is the block the pass gives for that
// level on its own (the encoders code each block from its 16 texels alone).
// For level 0 up to 8192 a side the atlas stays within 8192 a side.

#include "tools/bc1_reference/picture.h"

#include <cstdint>
#include <utility>
#include <vector>

struct AtlasPlace {
    int x, y, width, height;  // in texels; x and y multiples of 4
};

struct AtlasLayout {
    int width = 0, height = 0;       // multiples of 4
    std::vector<AtlasPlace> places;  // one per level, in order
};

// Where levels of these sizes (width, height pairs) go.
AtlasLayout layOutLevels(const std::vector<std::pair<int, int>>& sizes);

struct LevelAtlas {
    AtlasLayout layout;
    Picture picture;  // layout.width x layout.height; texels outside every level are black
};

LevelAtlas packLevels(const std::vector<Picture>& levels);

// The blocks of level `index` (rows of ceil(width / 4) blocks) out of the
// atlas's blocks (rows of picture.width / 4 blocks).
std::vector<uint8_t> levelBlocks(const LevelAtlas& atlas, size_t index, const std::vector<uint8_t>& atlasBlocks);
