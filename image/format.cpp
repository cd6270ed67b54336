#include "image/format.h"

#include <strings.h>

namespace {

struct FormatInfo {
    int bytes;  // per pixel, or per 4x4 block for the compressed formats
    int channels;
    int dxgi;  // 0: the renderer has no direct format
};

// Indexed by FORMAT value.
const FormatInfo formatInfo[FORMAT_COUNT] = {
    {0, 0, 0},    // NONE
    {1, 1, 61},   // R8
    {2, 2, 49},   // RG8
    {3, 3, 0},    // RGB8
    {4, 4, 28},   // RGBA8
    {2, 1, 56},   // R16
    {4, 2, 35},   // RG16
    {6, 3, 0},    // RGB16
    {8, 4, 11},   // RGBA16
    {2, 1, 54},   // R16F
    {4, 2, 34},   // RG16F
    {6, 3, 0},    // RGB16F
    {8, 4, 10},   // RGBA16F
    {4, 1, 41},   // R32F
    {8, 2, 16},   // RG32F
    {12, 3, 6},   // RGB32F
    {16, 4, 2},   // RGBA32F
    {2, 1, 59},   // R16I
    {4, 2, 38},   // RG16I
    {6, 3, 0},    // RGB16I
    {8, 4, 14},   // RGBA16I
    {4, 1, 43},   // R32I
    {8, 2, 18},   // RG32I
    {12, 3, 8},   // RGB32I
    {16, 4, 4},   // RGBA32I
    {2, 1, 57},   // R16UI
    {4, 2, 36},   // RG16UI
    {6, 3, 0},    // RGB16UI
    {8, 4, 12},   // RGBA16UI
    {4, 1, 42},   // R32UI
    {8, 2, 17},   // RG32UI
    {12, 3, 7},   // RGB32UI
    {16, 4, 3},   // RGBA32UI
    {4, 3, 0},    // RGBE8
    {4, 3, 67},   // RGB9E5
    {4, 3, 26},   // RG11B10F
    {2, 3, 85},   // RGB565
    {2, 4, 0},    // RGBA4
    {4, 4, 24},   // RGB10A2
    {0, 1, 55},   // D16: depth formats are never held by an Image
    {0, 1, 45},   // D24
    {0, 2, 45},   // D24S8
    {0, 1, 40},   // D32F
    {8, 3, 71},   // DXT1
    {16, 4, 74},  // DXT3
    {16, 4, 77},  // DXT5
    {8, 1, 80},   // ATI1N
    {16, 2, 83},  // ATI2N
};

struct FormatName {
    FORMAT format;
    const char* name;
};

// The 26 named formats, in table order.
const FormatName formatNames[] = {
    {FORMAT_NONE, "NONE"},       {FORMAT_R8, "R8"},       {FORMAT_RG8, "RG8"},       {FORMAT_RGB8, "RGB8"},
    {FORMAT_RGBA8, "RGBA8"},     {FORMAT_R16, "R16"},     {FORMAT_RG16, "RG16"},     {FORMAT_RGB16, "RGB16"},
    {FORMAT_RGBA16, "RGBA16"},   {FORMAT_R16F, "R16F"},   {FORMAT_RG16F, "RG16F"},   {FORMAT_RGB16F, "RGB16F"},
    {FORMAT_RGBA16F, "RGBA16F"}, {FORMAT_R32F, "R32F"},   {FORMAT_RG32F, "RG32F"},   {FORMAT_RGB32F, "RGB32F"},
    {FORMAT_RGBA32F, "RGBA32F"}, {FORMAT_RGBE8, "RGBE8"}, {FORMAT_RGB565, "RGB565"}, {FORMAT_RGBA4, "RGBA4"},
    {FORMAT_RGB10A2, "RGB10A2"}, {FORMAT_DXT1, "DXT1"},   {FORMAT_DXT3, "DXT3"},     {FORMAT_DXT5, "DXT5"},
    {FORMAT_ATI1N, "ATI1N"},     {FORMAT_ATI2N, "ATI2N"},
};

const FormatInfo* lookup(int format) {
    if (format < 0 || format >= FORMAT_COUNT) return nullptr;
    return &formatInfo[format];
}

}  // namespace

int getBytesPerPixel(int format) {
    const FormatInfo* info = lookup(format);
    return info ? info->bytes : 0;
}

int getChannelCount(int format) {
    const FormatInfo* info = lookup(format);
    return info ? info->channels : 0;
}

int getDXGIFormat(int format) {
    const FormatInfo* info = lookup(format);
    return info ? info->dxgi : 0;
}

const char* getFormatName(int format) {
    for (const FormatName& entry : formatNames) {
        if (entry.format == format) return entry.name;
    }
    return nullptr;
}

FORMAT getFormatFromName(const char* name) {
    for (const FormatName& entry : formatNames) {
        if (strcasecmp(entry.name, name) == 0) return entry.format;
    }
    return FORMAT_NONE;
}
