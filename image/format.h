// Pixel formats shared by the whole program.
//
// `FORMAT` values are stored in files and passed across the renderer
// interface, so they never change. Each value has a row in one table: bytes
// per pixel (per 4x4 block for the block-compressed formats), channel count,
// the Direct3D 10 (DXGI) format number the renderer uses for it (0: none),
// and, for 26 of them, a name string used by texture files.
//
// Format classes:
//   1-32   plain: one value per channel, channels R, G, B, A in that order
//   33-38  packed: several channels share bits of one word
//   39-42  depth: render targets only, never held by an Image (0 bytes here)
//   43-47  block-compressed: 4x4 blocks of 8 or 16 bytes
//
// All lookups accept any integer: values outside 0-47 give 0, null or
// FORMAT_NONE, never an out-of-range read.
#pragma once

enum FORMAT {
    FORMAT_NONE = 0,

    FORMAT_R8 = 1,
    FORMAT_RG8 = 2,
    FORMAT_RGB8 = 3,
    FORMAT_RGBA8 = 4,

    FORMAT_R16 = 5,
    FORMAT_RG16 = 6,
    FORMAT_RGB16 = 7,
    FORMAT_RGBA16 = 8,

    FORMAT_R16F = 9,
    FORMAT_RG16F = 10,
    FORMAT_RGB16F = 11,
    FORMAT_RGBA16F = 12,

    FORMAT_R32F = 13,
    FORMAT_RG32F = 14,
    FORMAT_RGB32F = 15,
    FORMAT_RGBA32F = 16,

    FORMAT_R16I = 17,
    FORMAT_RG16I = 18,
    FORMAT_RGB16I = 19,
    FORMAT_RGBA16I = 20,

    FORMAT_R32I = 21,
    FORMAT_RG32I = 22,
    FORMAT_RGB32I = 23,
    FORMAT_RGBA32I = 24,

    FORMAT_R16UI = 25,
    FORMAT_RG16UI = 26,
    FORMAT_RGB16UI = 27,
    FORMAT_RGBA16UI = 28,

    FORMAT_R32UI = 29,
    FORMAT_RG32UI = 30,
    FORMAT_RGB32UI = 31,
    FORMAT_RGBA32UI = 32,

    FORMAT_RGBE8 = 33,
    FORMAT_RGB9E5 = 34,
    FORMAT_RG11B10F = 35,
    FORMAT_RGB565 = 36,
    FORMAT_RGBA4 = 37,
    FORMAT_RGB10A2 = 38,

    FORMAT_D16 = 39,
    FORMAT_D24 = 40,
    FORMAT_D24S8 = 41,
    FORMAT_D32F = 42,

    FORMAT_DXT1 = 43,
    FORMAT_DXT3 = 44,
    FORMAT_DXT5 = 45,
    FORMAT_ATI1N = 46,
    FORMAT_ATI2N = 47,

    FORMAT_COUNT = 48,
};

inline bool isPlainFormat(int format) { return format >= FORMAT_R8 && format <= FORMAT_RGBA32UI; }
inline bool isPackedFormat(int format) { return format >= FORMAT_RGBE8 && format <= FORMAT_RGB10A2; }
inline bool isDepthFormat(int format) { return format >= FORMAT_D16 && format <= FORMAT_D32F; }
inline bool isCompressedFormat(int format) { return format >= FORMAT_DXT1 && format <= FORMAT_ATI2N; }

// Bytes per pixel, or per 4x4 block for formats 43-47; 0 for FORMAT_NONE,
// the depth formats and values outside the table.
int getBytesPerPixel(int format);

// Number of channels (1 to 4); 0 for FORMAT_NONE and values outside the table.
int getChannelCount(int format);

// The DXGI format number the renderer creates for the format; 0 when it has none.
int getDXGIFormat(int format);

// The name string ("RGBA8", "DXT1", ...), or null for formats without one.
const char* getFormatName(int format);

// Looks a name up in the 26-row name table, ignoring case; FORMAT_NONE when
// nothing matches (so "NONE" and unknown names both give FORMAT_NONE).
FORMAT getFormatFromName(const char* name);
