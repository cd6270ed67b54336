#pragma once
// F7: the BC1 blocks on screen as a DDS file (four-character code "DXT1",
// the linear size of the level set, the picture's own width and height; the
// blocks cover it with the edge blocks' padding), read back from the device.

#include "demo/compress_pass.h"

#include <string>

// Writes blocks (rows of ceil(width / 4) blocks of 8 bytes) as a DDS file.
bool writeCompressedDDS(const std::vector<uint8_t>& blocks, int width, int height, const char* path,
                        std::string* error);

// The last pass's blocks as "CompressedNN.dds" beside the screenshots (the
// desktop folder), NN the first free number of 00 to 99, written whole
// before it takes the name (app/numbered_file.h); the path written in
// `saved`, or false with the reason in `error`.
bool saveCompressedPicture(CompressPass& pass, std::string* saved, std::string* error);
