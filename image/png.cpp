// PNG writer: one IHDR, one zlib-compressed IDAT (filter type 0 on every
// row, which costs some size but keeps the writer small), IEND.

#include "image/png.h"

#include "image/image_io.h"

#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <errno.h>
#include <string.h>

#include <vector>

namespace {

void putBE32(std::vector<unsigned char> &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((unsigned char)(value >> shift));
}

// A chunk: length, type, data, CRC of type and data.
void putChunk(std::vector<unsigned char> &out, const char type[4], const unsigned char *data, size_t size) {
    putBE32(out, uint32_t(size));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    putBE32(out, uint32_t(crc));
}

// PNG colour type of a format: 0 grey, 4 grey and alpha, 2 RGB, 6 RGBA.
int colourType(FORMAT format) {
    switch (format) {
        case FORMAT_R8: return 0;
        case FORMAT_RG8: return 4;
        case FORMAT_RGB8: return 2;
        case FORMAT_RGBA8: return 6;
        default: return -1;
    }
}

}  // namespace

bool savePNG(const Image &image, const char *fileName) {
    int type = colourType(image.format);
    if (type < 0) {
        setImageError(fileName, "PNG holds 8-bit grey, grey and alpha, RGB or RGBA only");
        return false;
    }
    if (!image.pixels || image.width <= 0 || image.height <= 0) {
        setImageError(fileName, "the image is empty");
        return false;
    }
    size_t rowBytes = size_t(image.width) * getBytesPerPixel(image.format);
    std::vector<unsigned char> raw;
    raw.reserve((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; y++) {
        raw.push_back(0);
        const unsigned char *row = image.pixels + rowBytes * y;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) {
        setImageError(fileName, "out of memory");
        return false;
    }

    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> file(signature, signature + 8);
    std::vector<unsigned char> header;
    putBE32(header, uint32_t(image.width));
    putBE32(header, uint32_t(image.height));
    header.push_back(8);  // bits per channel
    header.push_back((unsigned char)type);
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering (each row says its filter)
    header.push_back(0);  // not interlaced
    putChunk(file, "IHDR", header.data(), header.size());
    putChunk(file, "IDAT", packed.data(), packedSize);
    putChunk(file, "IEND", nullptr, 0);

    FILE *out = fopen(fileName, "wb");
    if (!out) {
        setImageError(fileName, "%s", strerror(errno));
        return false;
    }
    bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
    if (fclose(out) != 0) written = false;
    if (!written) {
        setImageError(fileName, "could not be written completely");
        remove(fileName);
        return false;
    }
    return true;
}
