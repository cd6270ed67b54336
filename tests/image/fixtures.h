// Small image files built in code, for the tests and the fuzz seeds: a byte
// builder, header builders for each file type, a JPEG encoder on libjpeg and
// a scratch folder that is removed at exit.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct Bytes {
    std::vector<unsigned char> data;

    Bytes& u8(unsigned v);
    Bytes& u16(unsigned v);  // little-endian
    Bytes& u32(uint32_t v);  // little-endian
    Bytes& f32(float v);
    Bytes& raw(const void* bytes, size_t size);
    Bytes& append(const Bytes& other) { return raw(other.data.data(), other.data.size()); }
    Bytes& text(const char* chars);
    Bytes& zeros(size_t count);
    size_t size() const { return data.size(); }
};

// A path in this process's scratch folder.
std::string scratchPath(const std::string& name);
bool writeFile(const std::string& path, const Bytes& bytes);
bool writeFile(const std::string& path, const void* bytes, size_t size);
Bytes readFile(const std::string& path);
bool fileExists(const std::string& path);

// Header of a TGA file (18 bytes); `type` 2 true colour, 10 its run-length
// form, 1 colour-mapped, 3 grey.
Bytes tgaHeader(int type, int width, int height, int pixelDepth, int colourMapLength = 0, int colourMapEntryBits = 0,
                int idLength = 0);

// Header of a BMP file (54 bytes).
Bytes bmpHeader(int width, int height, int bitCount, uint32_t compression = 0);

// Header of a PCX file (128 bytes).
Bytes pcxHeader(int width, int height, int bitsPerPlane, int planes);

// Header of a KRIN file (32 bytes, 40 in version 2).
Bytes krinHeader(uint32_t version, const char* formatName, int width, int height, int depth, int mipCount,
                 uint32_t extraSize = 0);

// A Radiance header with the given resolution line, e.g. "-Y 2 +X 3\n".
Bytes hdrHeader(const char* resolutionLine);

// A photograph-like picture: smooth light, texture and edges; `channels` 1 or 3.
std::vector<unsigned char> photoPixels(int width, int height, int channels);

// Encodes pixels (1 or 3 channels) as a baseline JPEG with libjpeg, or as a
// progressive one.
Bytes encodeJPEG(const unsigned char* pixels, int width, int height, int channels, int quality,
                 bool progressive = false);

// Encodes four-channel pixels as a print JPEG: CMYK without Adobe's marker
// (the pixels are the inks as they are), or, with the marker, CMYK or YCCK
// (the pixels are the inks inverted, as Adobe's programs store them).
enum PrintColourSpace { PLAIN_CMYK, ADOBE_CMYK, ADOBE_YCCK };
Bytes encodePrintJPEG(const unsigned char* pixels, int width, int height, PrintColourSpace space);
