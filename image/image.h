// The in-memory picture between a file (or the back buffer, or pixels built
// in code) and a renderer texture.
//
// An Image owns one malloc'd block with the whole mipmap chain of a 1D, 2D,
// volume or cube-map picture in one FORMAT, plus an optional block of extra
// bytes carried through from a KRIN file.
//
// Layout of `pixels`: levels 0, 1, 2 ... one after another. Level l measures
// max(1, width >> l) x max(1, height >> l) x max(1, depth >> l). A volume
// level holds its slices one after another; a cube map (depth 0) holds, per
// level, its six faces one after another. Rows run top to bottom, channels
// R, G, B, A, no padding. Block-compressed levels hold rows of 4x4 blocks.
//
// Use:
//   Image image;                         // empty
//   if (!image.loadImage("a.dds", LOAD_FIRST_LEVEL_ONLY))
//       report(imageLastError());        // "a.dds: ..." why it failed
//   image.getPixels(level) ...           // null past the last level
//   image.saveDDS("b.dds");
// or fill it with create() / loadFromMemory(), convert it in place with
// convert() / unpackImage().
//
// Errors: operations return false (or null) and leave a message for
// imageLastError(). A failed load leaves the image empty. Nothing throws.
// Allocation failure is reported as a failure with the message "out of
// memory".
//
// Ownership: both blocks belong to the Image and are released by free() or
// the destructor. An Image is never copied.
#pragma once

#include "image/format.h"

#include <stddef.h>

// The only load flag: DDS files contribute their first level alone.
enum {
    LOAD_FIRST_LEVEL_ONLY = 1,
};

class Image {
public:
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;  // 1 for a 1D picture
    int depth = 0;   // 1 for 1D and 2D, slices for a volume, 0 for a cube map
    int mipCount = 0;
    FORMAT format = FORMAT_NONE;
    int extraSize = 0;
    unsigned char* extraData = nullptr;

    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Releases both blocks and nulls them; the other fields keep their values.
    void free();

    // Makes a 2D single-level picture with undefined contents and returns its
    // pixels; null (and an empty image) for a size or format that cannot be
    // held, or when memory runs out. An earlier block is released first.
    unsigned char* create(FORMAT newFormat, int newWidth, int newHeight);

    // Makes a 2D single-level picture and copies its bytes from `source`
    // (getMipChainSize(0, 1) of them).
    bool loadFromMemory(const void* source, FORMAT newFormat, int newWidth, int newHeight);

    // Start of a level, or null when the level is not below mipCount.
    unsigned char* getPixels(int level) const;

    // Bytes of `levelCount` levels starting at `firstLevel` (all six faces of
    // a cube map), in `forFormat`, or in the image's own format when that is
    // FORMAT_NONE. The walk stops after the 1x1x1 level. So
    // getMipChainSize(0, mipCount) is the whole block and getMipChainSize(0, l)
    // the offset of level l.
    size_t getMipChainSize(int firstLevel, int levelCount, FORMAT forFormat = FORMAT_NONE) const;

    // Pixels of the first `levelCount` levels, all faces.
    size_t getPixelCount(int levelCount) const;

    // The format table's bytes and channels columns (see image/format.h).
    static int getBytesPerPixel(FORMAT forFormat) { return ::getBytesPerPixel(forFormat); }
    static int getChannelCount(FORMAT forFormat) { return ::getChannelCount(forFormat); }

    // Fills the image from a file chosen by its extension (".krin", ".dds",
    // ".hdr", ".jpg", ".jpeg", ".tga", ".bmp", ".pcx", ".png", any case); a
    // folder, whatever its name, is refused as one. Flags:
    // LOAD_FIRST_LEVEL_ONLY.
    bool loadImage(const char* fileName, unsigned int flags = 0);

    // Writes the image as a DDS file; the image is unchanged. Fails before
    // creating a file for a format DDS cannot carry here.
    bool saveDDS(const char* fileName) const;

    // RGBE8, RGB565, RGBA4 and RGB10A2 become RGB32F, RGB8, RGBA8 and
    // RGBA16, every level and face. Other formats: false, image unchanged.
    bool unpackImage();

    // Converts every level and face to `newFormat` through four float
    // channels. Sources R8..RGBA32F; destinations R8..RGBA32F and RGB9E5;
    // also RGBE8 to RGBA32F. Other pairs: false, image unchanged.
    bool convert(FORMAT newFormat);
};

// Why the last failed operation of this library on this thread failed,
// usually "<file name>: <reason>"; "" before any failure.
const char* imageLastError();
