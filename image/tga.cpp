// TGA: an 18-byte header, the image ID, an optional colour map, then pixels
// in blue-first order, raw or in run-length packets. The image descriptor
// (the header's last byte) gives the origin, bit 5 top (else bottom row
// first) and bit 4 right (else left column first), and in bits 0-3 the
// number of alpha bits of each pixel: a 16-bit pixel's top bit is alpha only
// when that number is not 0.
#include "image/image_io.h"

#include <stdlib.h>
#include <string.h>

namespace {

constexpr int headerSize = 18;

// Decodes run-length packets of `pixelSize`-byte pixels into `out` (`count`
// pixels). A packet that runs past the last pixel is cut there; data that
// ends before the last pixel fails.
bool decodeRunLength(const unsigned char* data, size_t dataSize, int pixelSize, unsigned char* out, size_t count) {
    size_t in = 0;
    size_t produced = 0;
    size_t b = size_t(pixelSize);
    while (produced < count) {
        if (in >= dataSize) return false;
        unsigned char packet = data[in++];
        size_t run = (packet & 0x7F) + 1;
        if (run > count - produced) run = count - produced;
        if (packet & 0x80) {
            if (dataSize - in < b) return false;
            for (size_t i = 0; i < run; i++) memcpy(out + (produced + i) * b, data + in, b);
            in += b;
        } else {
            if ((dataSize - in) / b < run) return false;
            memcpy(out + produced * b, data + in, run * b);
            in += run * b;
        }
        produced += run;
    }
    return true;
}

}  // namespace

bool readTGA(Image& image, const char* fileName) {
    InputFile file(fileName);
    unsigned char header[headerSize];
    if (!readHeader(file, fileName, header, headerSize, "TGA")) return false;
    int idLength = header[0];
    bool runLength = (header[2] & 8) != 0;
    uint32_t colourMapBytes = readLE16(header + 5) * uint32_t(header[7]) / 8;
    int width = int(readLE16(header + 12));
    int height = int(readLE16(header + 14));
    int pixelDepth = header[16];
    bool topOrigin = (header[17] & 0x20) != 0;
    bool rightOrigin = (header[17] & 0x10) != 0;
    bool hasAlphaBits = (header[17] & 0x0F) != 0;
    if (pixelDepth != 8 && pixelDepth != 16 && pixelDepth != 24 && pixelDepth != 32) {
        setImageError(fileName, "unsupported TGA pixel depth %d", pixelDepth);
        return false;
    }
    if (width == 0 || height == 0) {
        setImageError(fileName, "the image has no pixels");
        return false;
    }

    // Entries past the file's colour map stay black.
    unsigned char palette[768] = {};
    if (!file.skip(uint64_t(idLength))) {
        setImageError(fileName, "the file is truncated");
        return false;
    }
    if (colourMapBytes > 0) {
        uint32_t kept = colourMapBytes < sizeof(palette) ? colourMapBytes : uint32_t(sizeof(palette));
        if (!file.read(palette, kept) || !file.skip(colourMapBytes - kept)) {
            setImageError(fileName, "the file is truncated inside its colour map");
            return false;
        }
    }

    FORMAT format = pixelDepth == 32     ? FORMAT_RGBA8
                    : pixelDepth == 24   ? FORMAT_RGB8
                    : pixelDepth == 16   ? FORMAT_RGBA8
                    : colourMapBytes > 0 ? FORMAT_RGB8
                                         : FORMAT_R8;
    int outSize = getBytesPerPixel(format);
    // The decoded block is at least as large as the stored pixels.
    uint64_t decodedBytes = uint64_t(width) * uint64_t(height) * uint64_t(outSize);
    if (!checkDecodedSize(decodedBytes, width, height, fileName)) return false;

    size_t dataSize;
    unsigned char* data = file.readRest(&dataSize);
    int pixelSize = pixelDepth / 8;
    size_t count = size_t(width) * size_t(height);
    size_t storedBytes = count * size_t(pixelSize);  // at most 65535^2 * 4
    unsigned char* stored = data;
    bool complete;
    if (runLength) {
        // One packet byte and one pixel make at most 128 pixels; checked
        // first so that a few bytes cannot demand a large block.
        complete = data && count / 128 <= dataSize / size_t(1 + pixelSize);
        stored = complete ? (unsigned char*)malloc(storedBytes) : nullptr;
        complete = stored && decodeRunLength(data, dataSize, pixelSize, stored, count);
        ::free(data);
    } else {
        complete = data && dataSize >= storedBytes;
    }
    if (!complete) {
        ::free(stored);
        setImageError(fileName, "the pixel data is truncated or corrupt");
        return false;
    }

    if (!allocate2D(image, format, width, height, fileName)) {
        ::free(stored);
        return false;
    }

    for (int y = 0; y < height; y++) {
        size_t storedRow = topOrigin ? size_t(y) : size_t(height - 1 - y);
        const unsigned char* src = stored + storedRow * size_t(width) * size_t(pixelSize);
        unsigned char* dst = image.pixels + size_t(y) * size_t(width) * size_t(outSize);
        // A right-to-left row is written from its last output pixel back.
        ptrdiff_t step = outSize;
        if (rightOrigin) {
            dst += size_t(width - 1) * size_t(outSize);
            step = -step;
        }
        for (int x = 0; x < width; x++, src += pixelSize, dst += step) {
            switch (pixelDepth) {
            case 32:
                copyBlueFirst(dst, src);
                dst[3] = src[3];
                break;
            case 24: copyBlueFirst(dst, src); break;
            case 16: {
                uint32_t v = readLE16(src);
                dst[0] = (unsigned char)(((v >> 10) & 31) << 3);
                dst[1] = (unsigned char)(((v >> 5) & 31) << 3);
                dst[2] = (unsigned char)((v & 31) << 3);
                dst[3] = !hasAlphaBits || (v & 0x8000) ? 255 : 0;
                break;
            }
            default:
                if (format == FORMAT_RGB8) {
                    copyBlueFirst(dst, palette + 3 * src[0]);
                } else {
                    dst[0] = src[0];
                }
                break;
            }
        }
    }
    ::free(stored);
    return true;
}
