// Makes the program's bitmap font from a TrueType font: a glyph table
// ("NAME.font") and its texture ("NAME.dds").
//
//   font_maker FONT.ttf OUT_FOLDER NAME
//
// The table is a 4-byte header word (ignored by the reader) followed by 256
// records of five little-endian floats, one per byte value (Latin-1): the
// glyph's cell in the texture as left, top, right, bottom texture coordinates
// and its advance. Text is drawn with each cell stretched over advance x
// character width by one character height, and the program's widgets use a
// character width of 0.75 x the height, so advance = cell width / (0.75 x
// cell height) keeps the glyphs at the font's own proportions there.
//
// The texture is RGBA8 with a full mipmap chain: white glyphs inside a dark
// outline, alpha carrying the coverage of both, so that text stays legible
// over any picture when drawn with source-alpha blending. Every cell holds
// its glyph with room for the outline on each side; the cell's width is the
// glyph's advance plus that room, so text spacing includes the outline.
// Byte values without a printable character (0-31, 127-159) get an empty
// cell with advance 0.

#include "image/image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int GLYPH_COUNT = 256;
constexpr int PIXEL_SIZE = 40;     // the em, in texels
constexpr int OUTLINE_RADIUS = 3;  // texels of dark border around the strokes
constexpr int PADDING = OUTLINE_RADIUS + 1;
constexpr int TEXTURE_WIDTH = 1024;
constexpr int TEXTURE_HEIGHT = 512;
constexpr float CHARACTER_ASPECT = 0.75f;  // character width / height the widgets use

struct GlyphRecord {
    float left, top, right, bottom, advance;
};

bool printable(int c) { return !(c < 32 || (c >= 127 && c < 160)); }

// Coverage of the outline: the glyph's coverage dilated by a disc.
std::vector<uint8_t> dilate(const std::vector<uint8_t>& coverage, int w, int h, int radius) {
    std::vector<uint8_t> out(coverage.size(), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int best = 0;
            for (int dy = -radius; dy <= radius; dy++)
                for (int dx = -radius; dx <= radius; dx++) {
                    int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    float d = std::sqrt(float(dx * dx + dy * dy));
                    if (d > radius + 0.5f) continue;
                    // Soft last texel of the disc, so the outline's edge is smooth.
                    float weight = std::min(1.0f, radius + 0.5f - d + 0.5f);
                    best = std::max(best, int(coverage[size_t(sy) * w + sx] * weight));
                }
            out[size_t(y) * w + x] = uint8_t(best);
        }
    return out;
}

bool writeAll(FILE* file, const void* data, size_t size) { return std::fwrite(data, 1, size, file) == size; }

void putFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(bits >> (8 * i)));
}

// Averages 2x2 texels of straight-alpha RGBA8 weighted by alpha, so that the
// dark outline does not bleed into transparent texels as grey.
void downsample(const uint8_t* src, int w, int h, uint8_t* dst) {
    int dw = std::max(1, w / 2), dh = std::max(1, h / 2);
    for (int y = 0; y < dh; y++)
        for (int x = 0; x < dw; x++) {
            float rgb[3] = {0, 0, 0};
            float alpha = 0;
            for (int j = 0; j < 2; j++)
                for (int i = 0; i < 2; i++) {
                    int sx = std::min(w - 1, 2 * x + i), sy = std::min(h - 1, 2 * y + j);
                    const uint8_t* p = src + (size_t(sy) * w + sx) * 4;
                    float a = p[3] / 255.0f;
                    for (int c = 0; c < 3; c++) rgb[c] += p[c] * a;
                    alpha += a;
                }
            uint8_t* q = dst + (size_t(y) * dw + x) * 4;
            for (int c = 0; c < 3; c++) q[c] = alpha > 0 ? uint8_t(std::lround(rgb[c] / alpha)) : 0;
            q[3] = uint8_t(std::lround(alpha / 4 * 255));
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: font_maker FONT.ttf OUT_FOLDER NAME\n");
        return 2;
    }
    const char* fontPath = argv[1];
    std::string base = std::string(argv[2]) + "/" + argv[3];

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "font_maker: FreeType could not start\n");
        return 1;
    }
    if (FT_New_Face(library, fontPath, 0, &face) != 0) {
        std::fprintf(stderr, "font_maker: %s: not a font FreeType can read\n", fontPath);
        return 1;
    }
    if (FT_Set_Pixel_Sizes(face, 0, PIXEL_SIZE) != 0) {
        std::fprintf(stderr, "font_maker: %s: cannot be set to %d pixels\n", fontPath, PIXEL_SIZE);
        return 1;
    }
    int ascender = int(std::ceil(face->size->metrics.ascender / 64.0));
    int descender = int(std::floor(face->size->metrics.descender / 64.0));  // negative
    int cellHeight = ascender - descender + 2 * PADDING;

    std::vector<uint8_t> texture(size_t(TEXTURE_WIDTH) * TEXTURE_HEIGHT * 4, 0);
    GlyphRecord glyphs[GLYPH_COUNT] = {};
    int penX = 0, penY = 0;
    for (int c = 0; c < GLYPH_COUNT; c++) {
        if (!printable(c)) continue;
        // Latin-1 byte values are the Unicode code points U+0000 to U+00FF.
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) != 0) {
            std::fprintf(stderr, "font_maker: glyph %d could not be rendered\n", c);
            return 1;
        }
        FT_GlyphSlot slot = face->glyph;
        int advance = int(std::lround(slot->advance.x / 64.0));
        int cellWidth = advance + 2 * PADDING;
        if (penX + cellWidth > TEXTURE_WIDTH) {
            penX = 0;
            penY += cellHeight;
        }
        if (penY + cellHeight > TEXTURE_HEIGHT) {
            std::fprintf(stderr, "font_maker: the glyphs do not fit a %dx%d texture\n", TEXTURE_WIDTH, TEXTURE_HEIGHT);
            return 1;
        }
        // The glyph's coverage in its cell; the baseline lies PADDING + ascender down.
        std::vector<uint8_t> coverage(size_t(cellWidth) * cellHeight, 0);
        const FT_Bitmap& bitmap = slot->bitmap;
        int originX = PADDING + slot->bitmap_left;
        int originY = PADDING + ascender - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; row++)
            for (unsigned col = 0; col < bitmap.width; col++) {
                int x = originX + int(col), y = originY + int(row);
                if (x < 0 || y < 0 || x >= cellWidth || y >= cellHeight) continue;
                coverage[size_t(y) * cellWidth + x] = bitmap.buffer[row * bitmap.pitch + col];
            }
        std::vector<uint8_t> outline = dilate(coverage, cellWidth, cellHeight, OUTLINE_RADIUS);
        for (int y = 0; y < cellHeight; y++)
            for (int x = 0; x < cellWidth; x++) {
                float glyph = coverage[size_t(y) * cellWidth + x] / 255.0f;
                float alpha = std::max(glyph, outline[size_t(y) * cellWidth + x] / 255.0f);
                // Straight alpha: white where the glyph covers, dark around it.
                uint8_t value = alpha > 0 ? uint8_t(std::lround(255 * glyph / alpha)) : 0;
                uint8_t* p = &texture[(size_t(penY + y) * TEXTURE_WIDTH + penX + x) * 4];
                p[0] = p[1] = p[2] = value;
                p[3] = uint8_t(std::lround(alpha * 255));
            }
        glyphs[c] = {float(penX) / TEXTURE_WIDTH, float(penY) / TEXTURE_HEIGHT, float(penX + cellWidth) / TEXTURE_WIDTH,
                     float(penY + cellHeight) / TEXTURE_HEIGHT, float(cellWidth) / (CHARACTER_ASPECT * cellHeight)};
        penX += cellWidth;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // The texture with its mipmap chain, in the image library's layout.
    int levels = 1;
    while ((TEXTURE_WIDTH >> (levels - 1)) > 1 || (TEXTURE_HEIGHT >> (levels - 1)) > 1) levels++;
    Image image;
    if (!image.create(FORMAT_RGBA8, TEXTURE_WIDTH, TEXTURE_HEIGHT)) {
        std::fprintf(stderr, "font_maker: %s\n", imageLastError());
        return 1;
    }
    image.mipCount = levels;
    size_t chain = image.getMipChainSize(0, levels);
    unsigned char* pixels = static_cast<unsigned char*>(std::realloc(image.pixels, chain));
    if (!pixels) {
        std::fprintf(stderr, "font_maker: out of memory\n");
        return 1;
    }
    image.pixels = pixels;
    std::memcpy(image.getPixels(0), texture.data(), texture.size());
    for (int level = 1; level < levels; level++)
        downsample(image.getPixels(level - 1), std::max(1, TEXTURE_WIDTH >> (level - 1)),
                   std::max(1, TEXTURE_HEIGHT >> (level - 1)), image.getPixels(level));
    std::string ddsPath = base + ".dds";
    if (!image.saveDDS(ddsPath.c_str())) {
        std::fprintf(stderr, "font_maker: %s\n", imageLastError());
        return 1;
    }

    std::vector<uint8_t> table = {0, 0, 0, 0};
    for (const GlyphRecord& g : glyphs) {
        putFloat(table, g.left);
        putFloat(table, g.top);
        putFloat(table, g.right);
        putFloat(table, g.bottom);
        putFloat(table, g.advance);
    }
    std::string fontPathOut = base + ".font";
    FILE* file = std::fopen(fontPathOut.c_str(), "wb");
    bool written = file && writeAll(file, table.data(), table.size());
    if (file && std::fclose(file) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "font_maker: %s: cannot be written\n", fontPathOut.c_str());
        return 1;
    }
    return 0;
}
