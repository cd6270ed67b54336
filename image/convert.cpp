// In-place format changes of a whole Image (every level and face): packed
// formats unpacked for the renderer, and plain formats converted through
// four float channels.
#include "image/image_io.h"
#include "image/pixel_math.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Allocates the block for `newFormat` at the image's size; null when out of
// memory (the image is left as it was).
unsigned char* allocateFor(const Image& image, FORMAT newFormat) {
    size_t bytes = image.getMipChainSize(0, image.mipCount, newFormat);
    // SIZE_MAX counts as a failed size calculation and must not reach the allocator.
    if (bytes == SIZE_MAX) return nullptr;
    return allocateBlock(bytes, nullptr);
}

// Frees the old pixels and makes the image own the new block. Call it last: until then the loops
// still read the old pixels, and a failed allocation can return with the image intact.
void replacePixels(Image& image, unsigned char* block, FORMAT newFormat) {
    free(image.pixels);
    image.pixels = block;
    image.format = newFormat;
}

// Reads one pixel of a plain format 1-16 into four floats.
void readChannels(const unsigned char* src, FORMAT format, int channels, float c[4]) {
    for (int i = 0; i < channels; i++) {
        // The range tests here and in writeChannels depend on the enum's order: 8-bit, 16-bit
        // integer, half float, then 32-bit float formats. A format inserted between them would be
        // read with the wrong channel size.
        if (format <= FORMAT_RGBA8) {
            c[i] = float(src[i]) * (1.0f / 255.0f);
        } else if (format <= FORMAT_RGBA16) {
            uint16_t v;
            memcpy(&v, src + 2 * i, 2);
            c[i] = float(v) * (1.0f / 65535.0f);
        } else if (format <= FORMAT_RGBA16F) {
            uint16_t v;
            memcpy(&v, src + 2 * i, 2);
            c[i] = floatFromHalf(v);
        } else {
            memcpy(&c[i], src + 4 * i, 4);
        }
    }
}

// Writes four floats as one pixel of a plain format 1-16 or RGB9E5.
void writeChannels(unsigned char* dst, FORMAT format, int channels, const float c[4]) {
    // The three colours share one 32-bit word, so this format can't go through the per-channel
    // loop; c[3] is dropped.
    if (format == FORMAT_RGB9E5) {
        uint32_t word = floatToRGB9E5(c[0], c[1], c[2]);
        memcpy(dst, &word, 4);
        return;
    }
    for (int i = 0; i < channels; i++) {
        if (format <= FORMAT_RGBA8) {
            // Clamping keeps the cast in range, and adding 0.5 rounds to nearest: 0.5 gives 127.5
            // + 0.5 = 128. The float formats below are stored unclamped.
            dst[i] = (unsigned char)int(clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f);
        } else if (format <= FORMAT_RGBA16) {
            uint16_t v = (uint16_t) int(clamp(c[i], 0.0f, 1.0f) * 65535.0f + 0.5f);
            memcpy(dst + 2 * i, &v, 2);
        } else if (format <= FORMAT_RGBA16F) {
            uint16_t v = halfFromFloat(c[i]);
            memcpy(dst + 2 * i, &v, 2);
        } else {
            memcpy(dst + 4 * i, &c[i], 4);
        }
    }
}

bool isConvertible(FORMAT format) { return format >= FORMAT_R8 && format <= FORMAT_RGBA32F; }

}  // namespace

// Picks the plain format that can hold the packed one, expands every pixel into a new block and
// then swaps the blocks. On failure the image keeps its old format and pixels.
bool Image::unpackImage() {
    FORMAT newFormat;
    switch (format) {
    case FORMAT_RGBE8: newFormat = FORMAT_RGB32F; break;
    case FORMAT_RGB565: newFormat = FORMAT_RGB8; break;
    case FORMAT_RGBA4: newFormat = FORMAT_RGBA8; break;
    case FORMAT_RGB10A2: newFormat = FORMAT_RGBA16; break;
    default: setImageError(nullptr, "format %d has nothing to unpack", int(format)); return false;
    }
    if (!pixels) return false;
    unsigned char* block = allocateFor(*this, newFormat);
    if (!block) return false;

    // Levels and faces lie back to back without padding, so one loop over the total pixel count
    // covers them all.
    size_t count = getPixelCount(mipCount);
    const unsigned char* src = pixels;
    for (size_t i = 0; i < count; i++) {
        switch (format) {
        case FORMAT_RGBE8: {
            float rgb[3];
            rgbeToFloat(src + 4 * i, rgb);
            memcpy(block + 12 * i, rgb, 12);
            break;
        }
        case FORMAT_RGB565: {
            uint32_t v = readLE16(src + 2 * i);
            unsigned char* dst = block + 3 * i;
            // Fixed-point scaling of 5 and 6 bits to 0-255 without a division: 31 * 0x83A = 65286,
            // and 65286 >> 8 = 255. For green, 63 * 0x40D = 65331 also gives 255.
            dst[0] = (unsigned char)(((v >> 11) * 0x83A) >> 8);
            dst[1] = (unsigned char)((((v >> 5) & 63) * 0x40D) >> 8);
            dst[2] = (unsigned char)(((v & 31) * 0x83A) >> 8);
            break;
        }
        case FORMAT_RGBA4: {
            unsigned char b0 = src[2 * i], b1 = src[2 * i + 1];
            unsigned char* dst = block + 4 * i;
            // Multiplying by 17 repeats the four bits in both halves of the byte, so 15 becomes
            // 255. Red and alpha come from the second byte, green and blue from the first.
            dst[0] = (unsigned char)((b1 & 15) * 17);
            dst[1] = (unsigned char)((b0 >> 4) * 17);
            dst[2] = (unsigned char)((b0 & 15) * 17);
            dst[3] = (unsigned char)((b1 >> 4) * 17);
            break;
        }
        default: {  // FORMAT_RGB10A2
            uint32_t v = readLE32(src + 4 * i);
            // Scales 10 bits to 16. The largest product, 1023 * 0x400FC4 = 4294901820, just fits
            // in 32 unsigned bits and shifts down to 65535. The 2-bit alpha needs no shift: 3 *
            // 0x5555 = 65535.
            uint16_t rgba[4] = {
                uint16_t(((v & 0x3FF) * 0x400FC4u) >> 16),
                uint16_t((((v >> 10) & 0x3FF) * 0x400FC4u) >> 16),
                uint16_t((((v >> 20) & 0x3FF) * 0x400FC4u) >> 16),
                uint16_t((v >> 30) * 0x5555u),
            };
            memcpy(block + 8 * i, rgba, 8);
            break;
        }
        }
    }
    replacePixels(*this, block, newFormat);
    return true;
}

bool Image::convert(FORMAT newFormat) {
    // RGBE8 is outside the plain range and is accepted for this one target only; other packed
    // sources are refused.
    bool fromRGBE = format == FORMAT_RGBE8 && newFormat == FORMAT_RGBA32F;
    if (!fromRGBE && (!isConvertible(format) || !(isConvertible(newFormat) || newFormat == FORMAT_RGB9E5))) {
        setImageError(nullptr, "cannot convert format %d to %d", int(format), int(newFormat));
        return false;
    }
    // Tested before the pixels, so converting to the current format succeeds even for an image
    // without any.
    if (newFormat == format) return true;
    if (!pixels) return false;
    unsigned char* block = allocateFor(*this, newFormat);
    if (!block) return false;

    size_t count = getPixelCount(mipCount);
    if (fromRGBE) {
        for (size_t i = 0; i < count; i++) {
            // rgbeToFloat fills only the first three floats, so the alpha of 1 set here survives.
            float rgba[4] = {0, 0, 0, 1.0f};
            rgbeToFloat(pixels + 4 * i, rgba);
            memcpy(block + 16 * i, rgba, 16);
        }
    } else if (format == FORMAT_RGB8 && newFormat == FORMAT_RGBA8) {
        for (size_t i = 0; i < count; i++) {
            memcpy(block + 4 * i, pixels + 3 * i, 3);
            block[4 * i + 3] = 255;
        }
    } else {
        int srcChannels = getChannelCount(format), dstChannels = getChannelCount(newFormat);
        size_t srcSize = size_t(getBytesPerPixel(format)), dstSize = size_t(getBytesPerPixel(newFormat));
        const unsigned char* src = pixels;
        unsigned char* dst = block;
        for (size_t i = 0; i < count; i++, src += srcSize, dst += dstSize) {
            float c[4] = {0, 0, 0, 0};
            readChannels(src, format, srcChannels, c);
            // Fills in what the source lacks: alpha becomes opaque and a single channel spreads to
            // grey. With two channels, blue stays 0.
            if (srcChannels < 4) c[3] = 1.0f;
            if (srcChannels == 1) c[1] = c[2] = c[0];
            // A one-channel target gets the weighted brightness, not just red: pure green (0, 1,
            // 0) becomes 0.59. The weights add up to 1, so grey keeps its value apart from float
            // rounding.
            if (dstChannels == 1) c[0] = (c[2] * 0.11f + c[1] * 0.59f) + c[0] * 0.3f;
            writeChannels(dst, newFormat, dstChannels, c);
        }
    }
    replacePixels(*this, block, newFormat);
    return true;
}
