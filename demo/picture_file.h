#pragma once
// A picture file as the demo compresses it: whatever the image library reads
// (JPEG, PNG, DDS, TGA, BMP, PCX, HDR, KRIN), turned into RGBA8 texels, rows
// top first, at the file's own size, so that it becomes one 2D texture the
// compression pass reads whole.
//
// Conversion: grey is replicated to red, green and blue; grey and alpha keep
// their alpha; colour without alpha gets alpha 255; 16-bit and float samples
// are scaled (floats clamped to 0..1). A one-row picture stays one row (a 2D
// picture of height 1), a cube map or a volume gives its first face or slice.
// Block-compressed files and integer formats are refused with a reason.
//
// A picture with a side over `largestSide` is halved (a 2 x 2 box filter; at
// an odd side the last row or column is averaged with itself) until both
// sides fit; `halvings` says how often.

#include <cstdint>
#include <string>
#include <vector>

struct PictureFile {
    std::string fileName;
    int fileWidth = 0, fileHeight = 0;  // as stored in the file
    int width = 0, height = 0;          // of rgba, after any halving
    int halvings = 0;
    std::vector<uint8_t> rgba;  // width * height texels of 4 bytes
};

// False, with the reason (beginning with the file's name) in `error`, when
// the file cannot be read or converted; `picture` is then unchanged.
bool readPictureFile(const char* fileName, int largestSide, PictureFile* picture, std::string* error);

// One halving of a width x height RGBA8 picture into (width + 1) / 2 x
// (height + 1) / 2 texels, each the rounded mean of its 2 x 2 source texels.
std::vector<uint8_t> halvePicture(const std::vector<uint8_t>& rgba, int width, int height);

// "<name>: 1023 x 777" and, when halved, "(halved from 8256 x 5504 to fit the
// largest texture, 8192)": what the demo shows and prints once it opens.
std::string describePicture(const PictureFile& picture, int largestSide);
