#pragma once
// A BC1 texture with its mipmap levels as a DDS file, through the image
// library's writer: FourCC "DXT1", the mipmap count, flags and caps for a
// chain of more than one level, the linear size of level 0.

#include <cstdint>
#include <string>
#include <vector>

// Level l of `levels` holds the blocks of a max(1, width >> l) x
// max(1, height >> l) level, in rows, 8 bytes each; levels run from 0 down to
// 1 x 1 or stop earlier. False with the reason when the file cannot be
// written (none is left then).
bool writeBC1DDS(const std::vector<std::vector<uint8_t>>& levels, int width, int height, const char* fileName,
                 std::string* error);
