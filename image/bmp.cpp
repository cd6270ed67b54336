// BMP: the 14-byte file header and an information header of at least 40
// bytes, a palette for 8 bits per pixel (biClrUsed entries, 256 when 0), then
// rows bottom first, each padded to a multiple of 4 bytes as every BMP writer
// stores them, from the pixel-data offset of the file header (or right after
// the palette when the offset points before it). The last row's padding may
// be missing.
//
// 32-bit files are blue, green, red, alpha in each little-endian word, unless
// they are BI_BITFIELDS (or BI_ALPHABITFIELDS) files, whose red, green, blue
// and alpha masks say where each channel lies: in the information header from
// its 52nd (alpha: 56th) byte on, or in the 12 (16) bytes that follow a
// 40-byte one. A channel without a mask is 0, alpha without one 255 (opaque).
#include "image/image_io.h"

#include <stdlib.h>
#include <string.h>

namespace {

constexpr int headerSize = 54;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

// One channel of a 32-bit pixel: its bits (v & mask) >> shift scaled to 0-255.
struct ChannelMask {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maximum = 0;  // mask >> shift
    unsigned char absent = 0;

    ChannelMask() = default;
    ChannelMask(uint32_t bits, unsigned char valueWhenAbsent) : mask(bits), absent(valueWhenAbsent) {
        if (!mask) return;
        shift = __builtin_ctz(mask);
        maximum = mask >> shift;
    }

    unsigned char read(uint32_t pixel) const {
        if (!mask) return absent;
        uint32_t value = (pixel & mask) >> shift;
        if (maximum == 255) return (unsigned char)value;
        // Rounded to the nearest of 0-255; 64-bit, as a mask may be 32 bits wide.
        return (unsigned char)((uint64_t(value) * 255 + maximum / 2) / maximum);
    }
};

}  // namespace

bool readBMP(Image& image, const char* fileName) {
    InputFile file(fileName);
    unsigned char header[headerSize];
    if (!readHeader(file, fileName, header, headerSize, "BMP")) return false;
    if (header[0] != 'B' || header[1] != 'M') {
        setImageError(fileName, "not a BMP file");
        return false;
    }
    int32_t width = int32_t(readLE32(header + 18));
    int32_t height = int32_t(readLE32(header + 22));
    int bitCount = int(readLE16(header + 28));
    uint32_t compression = readLE32(header + 30);
    if (bitCount != 8 && bitCount != 24 && bitCount != 32) {
        setImageError(fileName, "unsupported BMP with %d bits per pixel", bitCount);
        return false;
    }
    if (bitCount == 8 && (compression & 0xFFFF) != 0) {
        setImageError(fileName, "compressed 8-bit BMP files are not supported");
        return false;
    }
    // A negative height marks a top-down file, which is not read here.
    if (width <= 0 || height <= 0) {
        setImageError(fileName, "unsupported BMP size %d x %d", width, height);
        return false;
    }

    uint32_t infoSize = readLE32(header + 14);
    if (infoSize < 40) {
        setImageError(fileName, "the BMP information header is damaged");
        return false;
    }
    // Masks of a 32-bit bit-fields file: R, G, B and A words, in the header's
    // later part or right after a 40-byte header.
    bool bitFields = bitCount == 32 && (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS);
    unsigned char masks[16] = {};
    size_t maskBytes = 0;
    if (bitFields) {
        maskBytes = infoSize > 40 ? (infoSize >= 56   ? 16
                                     : infoSize >= 52 ? 12
                                                      : 0)
                                  : (compression == BI_ALPHABITFIELDS ? 16 : 12);
    }
    uint64_t afterInfo = infoSize > 40 ? infoSize - 40 : 0;
    if (maskBytes > 0 && !file.read(masks, maskBytes)) {
        setImageError(fileName, "the BMP information header is damaged");
        return false;
    }
    if (!file.skip(afterInfo > maskBytes ? afterInfo - maskBytes : 0)) {
        setImageError(fileName, "the BMP information header is damaged");
        return false;
    }
    uint64_t position = 14 + uint64_t(infoSize) + (infoSize > 40 ? 0 : maskBytes);
    ChannelMask channels[4];
    if (bitFields) {
        for (int c = 0; c < 4; c++) channels[c] = ChannelMask(readLE32(masks + 4 * c), c == 3 ? 255 : 0);
    }

    unsigned char palette[1024];
    memset(palette, 0, sizeof(palette));
    if (bitCount == 8) {
        uint32_t entries = readLE32(header + 46);
        if (entries == 0 || entries > 256) entries = 256;
        if (!file.read(palette, 4 * size_t(entries))) {
            setImageError(fileName, "the file is truncated inside its palette");
            return false;
        }
        position += 4 * uint64_t(entries);
    }
    uint32_t pixelOffset = readLE32(header + 10);
    if (pixelOffset > position && !file.skip(pixelOffset - position)) {
        setImageError(fileName, "the pixel data is truncated");
        return false;
    }

    int storedSize = bitCount / 8;
    FORMAT format = bitCount == 32 ? FORMAT_RGBA8 : FORMAT_RGB8;
    int outSize = getBytesPerPixel(format);
    uint64_t rowBytes = uint64_t(width) * uint64_t(storedSize);
    uint64_t rowPadding = (4 - rowBytes % 4) % 4;
    // Below 2^64: both factors below 2^33.
    uint64_t storedBytes = (rowBytes + rowPadding) * uint64_t(height) - rowPadding;
    if (storedBytes > file.remaining()) {
        setImageError(fileName, "the pixel data is truncated");
        return false;
    }
    if (!allocate2D(image, format, width, height, fileName)) return false;
    size_t outRowBytes = size_t(width) * size_t(outSize);

    unsigned char* row = (unsigned char*)malloc(size_t(rowBytes));
    if (!row) {
        setImageError(fileName, "out of memory");
        return false;
    }
    bool complete = true;
    for (int y = height - 1; y >= 0; y--) {
        if (!file.read(row, size_t(rowBytes)) || (y > 0 && !file.skip(rowPadding))) {
            complete = false;
            break;
        }
        unsigned char* dst = image.pixels + size_t(y) * outRowBytes;
        if (bitCount == 8) {
            for (int x = 0; x < width; x++, dst += 3) copyBlueFirst(dst, palette + 4 * row[x]);
        } else {
            const unsigned char* src = row;
            for (int x = 0; x < width; x++, src += storedSize, dst += outSize) {
                if (bitFields) {
                    uint32_t pixel = readLE32(src);
                    for (int c = 0; c < 4; c++) dst[c] = channels[c].read(pixel);
                    continue;
                }
                copyBlueFirst(dst, src);
                if (storedSize == 4) dst[3] = src[3];
            }
        }
    }
    ::free(row);
    if (!complete) {
        setImageError(fileName, "the pixel data is truncated");
        return false;
    }
    return true;
}
