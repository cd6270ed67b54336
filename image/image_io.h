// Pieces shared by the image file readers and the DDS writer; not part of the
// library's public interface.
//
// Every reader follows the same contract: it fills the fields of an Image
// that loadImage has emptied, returns true on success, and on failure leaves
// a message with setImageError and returns false (loadImage then empties the
// image again, so a reader may fail with blocks still attached). A reader
// never reads outside the bytes it got from the file and never writes outside
// a block it allocated; sizes from a file are checked for overflow before any
// allocation.
#pragma once

#include "image/image.h"
#include "image/regular_file.h"

#include <stdint.h>
#include <stdio.h>

// Largest picture any reader decodes, in bytes of the decoded block (all
// levels), checked before anything is allocated, so a few header bytes or a
// run-length stream cannot demand gigabytes. The JPEG decoder's own working
// memory is bounded by the same figure.
constexpr uint64_t maxDecodedImageBytes = uint64_t(1) << 30;

// False, with "<width> x <height> is too large ...", when a decoded block of
// `bytes` bytes passes maxDecodedImageBytes.
bool checkDecodedSize(uint64_t bytes, int64_t width, int64_t height, const char* fileName);

// Leaves "<fileName>: <formatted reason>" for imageLastError().
void setImageError(const char* fileName, const char* format, ...) __attribute__((format(printf, 2, 3)));
void clearImageError();

// Size of a mip chain for explicit dimensions, the walk of
// Image::getMipChainSize (depth 0 is a cube map: six faces). False when the
// size does not fit in 64 bits.
bool mipChainBytes(int width, int height, int depth, FORMAT format, int firstLevel, int levelCount, uint64_t* bytes);

// Number of levels down to and including 1x1x1.
int fullMipCount(int width, int height, int depth);

// a * b, false on 64-bit overflow.
inline bool multiplyBytes(uint64_t a, uint64_t b, uint64_t* product) { return !__builtin_mul_overflow(a, b, product); }

// Little-endian fields of file headers.
inline uint32_t readLE16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t readLE32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void writeLE16(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}
inline void writeLE32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

// One pixel stored blue, green, red (BMP, TGA and their palettes) written
// red, green, blue.
inline void copyBlueFirst(unsigned char* rgb, const unsigned char* bgr) {
    rgb[0] = bgr[2];
    rgb[1] = bgr[1];
    rgb[2] = bgr[0];
}

// A regular file opened "rb", closed when this goes out of scope. Every read
// is exact: a short read fails, so truncated files are detected where they
// end.
class InputFile {
public:
    explicit InputFile(const char* fileName);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return file != nullptr; }
    // Why the file is not open: "cannot open the file", "not a regular file".
    const char* openFailure() const { return failure; }
    FILE* handle() const { return file; }

    // Reads exactly `size` bytes.
    bool read(void* destination, size_t size);
    // Moves forward over `size` bytes, false when the file holds fewer.
    bool skip(uint64_t size);
    // Bytes between the current position and the end of the file.
    uint64_t remaining();
    // Reads everything up to the end of the file into a new malloc'd block
    // (the caller frees it); null with *size 0 for an empty rest or a failure.
    unsigned char* readRest(size_t* size);

private:
    const char* failure = nullptr;
    FILE* file;
    uint64_t fileSize = 0;
};

// The readers behind Image::loadImage.
bool readKRIN(Image& image, const char* fileName);
bool readDDS(Image& image, const char* fileName, unsigned int flags);
bool readHDR(Image& image, const char* fileName);
bool readJPEG(Image& image, const char* fileName);
bool readTGA(Image& image, const char* fileName);
bool readBMP(Image& image, const char* fileName);
bool readPCX(Image& image, const char* fileName);
bool readPNG(Image& image, const char* fileName);

// Checks that `file` opened and reads its fixed-size header; on failure
// leaves the file's open failure or "not a <typeName> file".
bool readHeader(InputFile& file, const char* fileName, void* header, size_t size, const char* typeName);

// Makes `image` a single-level 2D picture of that format and size and
// allocates its block; false with a message when that fails or the block
// would pass maxDecodedImageBytes.
bool allocate2D(Image& image, FORMAT format, int width, int height, const char* fileName);

// A new pixel block of `bytes` bytes (at least one, so it is never null on
// success), released with free(); null with "image too large" or "out of
// memory" when that fails.
unsigned char* allocateBlock(uint64_t bytes, const char* fileName);

// allocateBlock into image.pixels; false when that fails.
bool allocatePixels(Image& image, uint64_t bytes, const char* fileName);
