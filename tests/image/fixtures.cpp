/*
 * Builds image files as byte vectors in memory and moves them to and from disk. The header
 * builders append fields to a Bytes in file order, and since its appending calls return the same
 * object, callers chain the payload straight onto a header. The header builders do no checks, so a
 * caller can also describe a broken file. Pixels for the JPEG encoders can come from photoPixels,
 * and both encoders share one libjpeg routine that takes their settings as a callback. Paths come
 * from scratchPath, whose folder lives until the process exits.
 */
#include "tests/image/fixtures.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

Bytes& Bytes::u8(unsigned v) {
    data.push_back((unsigned char)v);
    return *this;
}

// Bits above the low 16 are dropped. u32 builds on this order, so u32(0x11223344) appends 44 33 22
// 11.
Bytes& Bytes::u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }

Bytes& Bytes::u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }

Bytes& Bytes::f32(float v) { return raw(&v, 4); }

// The source must not lie inside this object's own data, because vector::insert does not accept a
// range from the vector it grows.
Bytes& Bytes::raw(const void* bytes, size_t size) {
    const unsigned char* p = (const unsigned char*)bytes;
    data.insert(data.end(), p, p + size);
    return *this;
}

Bytes& Bytes::text(const char* chars) { return raw(chars, strlen(chars)); }

Bytes& Bytes::zeros(size_t count) {
    data.insert(data.end(), count, 0);
    return *this;
}

namespace {

struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array.
        // If it fails, path stays empty and the destructor runs no command.
        char pattern[] = "/tmp/varenna-image-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~ScratchFolder() {
        if (!path.empty()) {
            std::string command = "rm -rf '" + path + "'";
            if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path.c_str());
        }
    }
};

}  // namespace

std::string scratchPath(const std::string& name) {
    // Created on the first call and shared by all later ones; the destructor runs at a normal
    // exit, so a process that aborts leaves the folder behind.
    static ScratchFolder folder;
    return folder.path + "/" + name;
}

bool writeFile(const std::string& path, const void* bytes, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = size == 0 || fwrite(bytes, 1, size, file) == size;
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // so that an error while flushing counts as a failure.
    return fclose(file) == 0 && ok;
}

bool writeFile(const std::string& path, const Bytes& bytes) { return writeFile(path, bytes.data.data(), bytes.size()); }

// A file that cannot be opened and an empty file both give empty Bytes; fileExists tells them
// apart.
Bytes readFile(const std::string& path) {
    Bytes bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    unsigned char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.raw(buffer, got);
    fclose(file);
    return bytes;
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

Bytes tgaHeader(int type, int width, int height, int pixelDepth, int colourMapLength, int colourMapEntryBits,
                int idLength) {
    Bytes b;
    b.u8(unsigned(idLength)).u8(colourMapLength ? 1 : 0).u8(unsigned(type));
    b.u16(0).u16(unsigned(colourMapLength)).u8(unsigned(colourMapEntryBits));
    // The last byte, at offset 17, is the descriptor; it stays 0 here and a caller overwrites it
    // for other pixel orders.
    b.u16(0).u16(0).u16(unsigned(width)).u16(unsigned(height)).u8(unsigned(pixelDepth)).u8(0);
    return b;
}

Bytes bmpHeader(int width, int height, int bitCount, uint32_t compression) {
    Bytes b;
    // A palette has 256 entries of 4 bytes. Only the pixel offset accounts for it (54 + 1024 =
    // 1078); the caller must append the palette before the pixels.
    uint32_t paletteBytes = bitCount == 8 ? 1024 : 0;
    b.text("BM").u32(0).u32(0).u32(54 + paletteBytes);
    b.u32(40).u32(uint32_t(width)).u32(uint32_t(height)).u16(1).u16(unsigned(bitCount)).u32(compression);
    b.u32(0).u32(2835).u32(2835).u32(0).u32(0);
    return b;
}

Bytes pcxHeader(int width, int height, int bitsPerPlane, int planes) {
    Bytes b;
    b.u8(10).u8(5).u8(1).u8(unsigned(bitsPerPlane));
    // The window fields hold the last column and row, not the size: a 4 x 2 picture stores 3 and
    // 1.
    b.u16(0).u16(0).u16(unsigned(width - 1)).u16(unsigned(height - 1));
    b.u16(72).u16(72).zeros(48).u8(0).u8(unsigned(planes)).u16(unsigned(width)).u16(1);
    b.zeros(128 - b.size());
    return b;
}

Bytes krinHeader(uint32_t version, const char* formatName, int width, int height, int depth, int mipCount,
                 uint32_t extraSize) {
    Bytes b;
    char name[8] = {};
    // Shorter names are filled up with zeros; a name of eight or more characters fills the field
    // and leaves no terminator.
    memcpy(name, formatName, strnlen(formatName, sizeof(name)));
    b.text("KRIN").u32(version).raw(name, 8);
    b.u32(uint32_t(width)).u32(uint32_t(height)).u32(uint32_t(depth)).u32(uint32_t(mipCount));
    if (version == 2) b.u32(0).u32(extraSize);
    return b;
}

Bytes hdrHeader(const char* resolutionLine) {
    Bytes b;
    b.text("#?RADIANCE\n").text("FORMAT=32-bit_rle_rgbe\n").text("\n").text(resolutionLine);
    return b;
}

std::vector<unsigned char> photoPixels(int width, int height, int channels) {
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * size_t(channels));
    // A fixed start value makes the picture the same on every run for a given size and channel
    // count.
    uint32_t noise = 12345;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            float u = float(x) / float(width), v = float(y) / float(height);
            // Sky above a horizon, a round shape, fine texture and grain.
            float light = v < 0.45f ? 0.55f + 0.4f * (0.45f - v) : 0.35f + 0.2f * sinf(u * 40.0f) * sinf(v * 31.0f);
            // Distances are in fractions of the picture, so the shape is a circle only when width
            // equals height; its radius is the root of 0.03, about 0.17.
            float du = u - 0.62f, dv = v - 0.5f;
            bool inShape = du * du + dv * dv < 0.03f;
            noise = noise * 1664525u + 1013904223u;
            // Uses the top 8 bits, since the low bits of such a generator repeat after short
            // periods; the result lies between -0.04 and 0.04.
            float grain = float(noise >> 24) / 255.0f * 0.08f - 0.04f;
            float rgb[3] = {light + grain, light * 0.9f + grain, light * (v < 0.45f ? 1.2f : 0.7f) + grain};
            if (inShape) {
                rgb[0] = 0.8f + grain;
                rgb[1] = 0.3f + 0.2f * du + grain;
                rgb[2] = 0.2f + grain;
            }
            unsigned char* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
            for (int c = 0; c < channels; c++) {
                // One channel gets the mean of the three colours. Otherwise c indexes rgb
                // directly, so more than 3 channels would read past it.
                float value = channels == 1 ? (rgb[0] + rgb[1] + rgb[2]) / 3.0f : rgb[c];
                value = value < 0 ? 0 : value > 1 ? 1 : value;
                p[c] = (unsigned char)(value * 255.0f + 0.5f);
            }
        }
    }
    return pixels;
}

namespace {

// Compresses the rows with libjpeg into memory; `configure` sets what
// differs from the library's defaults.
template <class Configure>
Bytes compressJPEG(const unsigned char* pixels, int width, int height, int components, J_COLOR_SPACE inSpace,
                   Configure configure) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = inSpace;
    // Picks its defaults from in_color_space, so that must be set before, and configure has to run
    // after or its settings would be overwritten.
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = (JSAMPROW)(pixels + size_t(info.next_scanline) * size_t(width) * size_t(components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes b;
    // libjpeg allocated the buffer because it started as null, and its address and size are final
    // only after jpeg_finish_compress. jpeg_destroy_compress does not release it, hence the free
    // below.
    b.raw(buffer, size);
    free(buffer);
    return b;
}

}  // namespace

Bytes encodePrintJPEG(const unsigned char* pixels, int width, int height, PrintColourSpace space) {
    return compressJPEG(pixels, width, height, 4, JCS_CMYK, [&](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, 95, TRUE);
        jpeg_set_colorspace(&info, space == ADOBE_YCCK ? JCS_YCCK : JCS_CMYK);
        // jpeg_set_colorspace turns the marker on for both CMYK and YCCK, so this has to come
        // after it to leave the marker out of plain CMYK.
        info.write_Adobe_marker = space != PLAIN_CMYK;
    });
}

Bytes encodeJPEG(const unsigned char* pixels, int width, int height, int channels, int quality, bool progressive) {
    return compressJPEG(pixels, width, height, channels, channels == 1 ? JCS_GRAYSCALE : JCS_RGB,
                        [&](jpeg_compress_struct& info) {
                            jpeg_set_quality(&info, quality, TRUE);
                            if (progressive) jpeg_simple_progression(&info);
                        });
}
