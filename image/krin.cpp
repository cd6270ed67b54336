// KRIN, the library's own texture container: a 32-byte header (40 bytes in
// version 2, which adds a reserved word and the extra-data size), the pixel
// payload, then the extra data.
//
// Payload: formats 0-38 hold the block exactly as laid out in memory.
// DXT1, DXT5, ATI1N and ATI2N store the fields of their 4x4 blocks plane by
// plane, so that equal fields sit together and compress well:
//   colour part (DXT1, DXT5), level by level:
//     n first colours (2 bytes), n second colours (2 bytes), n index words (4)
//   single-channel part (DXT5, ATI1N, ATI2N), level by level:
//     n first endpoints (1 byte), n second endpoints (1), n index fields (6);
//     ATI2N follows each group at once with the same group of channel 2.
// In memory, ATI2N blocks are interleaved as everywhere else in the program
// (16-byte blocks, channel 1 in bytes 0-7, channel 2 in bytes 8-15).
#include "image/image_io.h"

#include <stdlib.h>
#include <string.h>

namespace {

constexpr int headerSize = 32;

// Where one plane's fields go: field i of the plane lands at
// out + i * stride + offset, `fieldSize` bytes each.
struct PlaneTarget {
    int fieldSize;
    int stride;
    int offset;
};

bool readPlane(InputFile& file, unsigned char* scratch, unsigned char* level, size_t blocks, PlaneTarget target) {
    size_t bytes = blocks * size_t(target.fieldSize);
    if (!file.read(scratch, bytes)) return false;
    for (size_t i = 0; i < blocks; i++) {
        memcpy(level + i * size_t(target.stride) + size_t(target.offset), scratch + i * size_t(target.fieldSize),
               size_t(target.fieldSize));
    }
    return true;
}

// Reads the colour part or the single-channel part of every level.
bool readBlockPlanes(InputFile& file, Image& image, unsigned char* scratch, bool colourPart) {
    int blockSize = getBytesPerPixel(image.format);
    for (int level = 0; level < image.mipCount; level++) {
        unsigned char* out = image.getPixels(level);
        size_t blocks = image.getMipChainSize(level, 1) / size_t(blockSize);
        if (colourPart) {
            int base = image.format == FORMAT_DXT5 ? 8 : 0;
            if (!readPlane(file, scratch, out, blocks, {2, blockSize, base}) ||
                !readPlane(file, scratch, out, blocks, {2, blockSize, base + 2}) ||
                !readPlane(file, scratch, out, blocks, {4, blockSize, base + 4})) {
                return false;
            }
            continue;
        }
        int channels = image.format == FORMAT_ATI2N ? 2 : 1;
        const int fieldSizes[3] = {1, 1, 6};
        const int fieldOffsets[3] = {0, 1, 2};
        for (int field = 0; field < 3; field++) {
            for (int channel = 0; channel < channels; channel++) {
                PlaneTarget target = {fieldSizes[field], blockSize, 8 * channel + fieldOffsets[field]};
                if (!readPlane(file, scratch, out, blocks, target)) return false;
            }
        }
    }
    return true;
}

}  // namespace

bool readKRIN(Image& image, const char* fileName) {
    InputFile file(fileName);
    unsigned char header[headerSize + 8];
    if (!readHeader(file, fileName, header, headerSize, "KRIN")) return false;
    if (memcmp(header, "KRIN", 4) != 0) {
        setImageError(fileName, "not a KRIN file");
        return false;
    }
    uint32_t version = readLE32(header + 4);
    if (version > 2) {
        setImageError(fileName, "unsupported KRIN version %u", version);
        return false;
    }
    uint32_t extraSize = 0;
    if (version == 2) {
        if (!file.read(header + headerSize, 8)) {
            setImageError(fileName, "the file is truncated inside its header");
            return false;
        }
        extraSize = readLE32(header + 36);
    }

    char name[9];
    memcpy(name, header + 8, 8);
    name[8] = '\0';
    FORMAT format = getFormatFromName(name);
    int32_t width = int32_t(readLE32(header + 16));
    int32_t height = int32_t(readLE32(header + 20));
    int32_t depth = int32_t(readLE32(header + 24));
    int32_t mipCount = int32_t(readLE32(header + 28));
    if (width <= 0 || height <= 0 || depth < 0 || mipCount <= 0 || extraSize > INT32_MAX) {
        setImageError(fileName, "invalid KRIN header");
        return false;
    }
    // The plane layout of compressed files covers one face per level; DXT3
    // has no plane layout at all.
    if (format == FORMAT_DXT3 || (isCompressedFormat(format) && depth == 0)) {
        setImageError(fileName, "unsupported KRIN %s", depth == 0 ? "compressed cube map" : "DXT3 file");
        return false;
    }
    image.format = format;
    image.width = width;
    image.height = height;
    image.depth = depth;
    int chainLength = fullMipCount(width, height, depth);
    image.mipCount = mipCount > chainLength ? chainLength : mipCount;
    image.extraSize = int(extraSize);

    uint64_t bytes;
    if (!mipChainBytes(width, height, depth, format, 0, image.mipCount, &bytes)) {
        setImageError(fileName, "image too large");
        return false;
    }
    if (!checkDecodedSize(bytes, width, height, fileName)) return false;
    // Compared one part at a time: their sum can pass 2^64.
    uint64_t available = file.remaining();
    if (bytes > available || extraSize > available - bytes) {
        setImageError(fileName, "the file is truncated");
        return false;
    }
    // An unknown format name loads as FORMAT_NONE with no payload.
    if (format != FORMAT_NONE && !allocatePixels(image, bytes, fileName)) return false;

    bool complete = true;
    if (isCompressedFormat(format)) {
        // The largest plane is level 0's index fields: 6 bytes per block.
        size_t blocks = image.getMipChainSize(0, 1) / size_t(getBytesPerPixel(format));
        unsigned char* scratch = (unsigned char*)malloc(blocks * 6);
        if (!scratch) {
            setImageError(fileName, "out of memory");
            return false;
        }
        if (format == FORMAT_DXT1 || format == FORMAT_DXT5) complete = readBlockPlanes(file, image, scratch, true);
        if (complete && format != FORMAT_DXT1) complete = readBlockPlanes(file, image, scratch, false);
        ::free(scratch);
    } else if (format != FORMAT_NONE) {
        complete = file.read(image.pixels, size_t(bytes));
    }

    if (complete && extraSize > 0) {
        image.extraData = (unsigned char*)malloc(extraSize);
        if (!image.extraData) {
            setImageError(fileName, "out of memory");
            return false;
        }
        complete = file.read(image.extraData, extraSize);
    }
    if (!complete) {
        setImageError(fileName, "the file is truncated");
        return false;
    }
    return true;
}
