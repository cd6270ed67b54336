// The bitmap font and text: loading the program's font, measuring text and
// laying it out as two textured triangles per character.

#include "renderer/renderer.h"

#include "image/regular_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char FONT_FILE[] = "../Textures/Fonts/Future.font";
const char FONT_TEXTURE_FILE[] = "../Textures/Fonts/Future.dds";

constexpr int GLYPH_COUNT = 256;
// Five floats of 4 bytes make 20 bytes a glyph, so the whole table with its header is 4 + 256 * 20
// = 5124 bytes.
constexpr size_t GLYPH_RECORD_BYTES = 5 * 4;
constexpr size_t FONT_HEADER_BYTES = 4;

// A little-endian 32-bit float from four bytes.
float readFloat(const unsigned char* bytes) {
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 as a plain
    // int would run into the sign bit. Bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
    const uint32_t bits =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    float value;
    // Copying the bits keeps to the aliasing rules, which a cast of the pointer to float would
    // break.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Vertices one drawTextured2D call takes (its 65536-byte buffer over 16
// bytes a vertex), rounded down to whole characters.
constexpr unsigned VERTICES_PER_BATCH = 65536 / sizeof(TexVertex) / 6 * 6;

}  // namespace

FontID Renderer::addFont(SamplerStateID samplerState) {
    const char* failure;
    FILE* file = openRegularFile(FONT_FILE, &failure);
    if (file == nullptr) return ID_NONE;
    // A file shorter than its glyph table leaves the glyphs it lacks zero.
    unsigned char bytes[FONT_HEADER_BYTES + GLYPH_COUNT * GLYPH_RECORD_BYTES] = {};
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    (void)got;

    Font font = {};
    for (int c = 0; c < GLYPH_COUNT; ++c) {
        // The header bytes are skipped unread. The record for 'A' (65) starts at 4 + 65 * 20 =
        // 1304.
        const unsigned char* record = bytes + FONT_HEADER_BYTES + c * GLYPH_RECORD_BYTES;
        Glyph& g = font.glyphs[c];
        g.left = readFloat(record);
        g.top = readFloat(record + 4);
        g.right = readFloat(record + 8);
        g.bottom = readFloat(record + 12);
        g.advance = readFloat(record + 16);
    }
    // The texture is loaded before the font is appended, so a failure here leaves no half-made
    // font in the table.
    font.texture = addTextureFromFile(FONT_TEXTURE_FILE, samplerState);
    if (font.texture == ID_NONE) return ID_NONE;
    return FontID(fonts.add(font));
}

float Renderer::getTextWidth(FontID font, const char* text) const {
    if (font == ID_NONE) return 0;
    const Glyph* glyphs = fonts[font].glyphs;
    float width = 0;
    // Bytes are read as unsigned because the glyph table has 256 entries; where char is signed,
    // 0xE9 would index entry -23.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) width += glyphs[*c].advance;
    return width;
}

// The caller must pass a real font, as ID_NONE is not checked here, and an `out` with room for six
// vertices per byte other than line feed. No terminator or count is written.
void Renderer::buildTextVertices(FontID font, const char* text, float x, float y, float charWidth, float charHeight,
                                 TexVertex* out) const {
    const Glyph* glyphs = fonts[font].glyphs;
    float px = x, py = y;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c == '\n') {
            px = x;
            py += charHeight;
            continue;
        }
        const Glyph& g = glyphs[*c];
        // Only the width varies by glyph. With x at 10, an advance of 0.5 and a charWidth of 16,
        // the quad spans 10 to 18 and the next one starts at 18.
        const float x0 = px, x1 = px + g.advance * charWidth, y0 = py, y1 = py + charHeight;
        *out++ = {{x0, y0}, {g.left, g.top}};
        *out++ = {{x1, y0}, {g.right, g.top}};
        *out++ = {{x0, y1}, {g.left, g.bottom}};
        *out++ = {{x0, y1}, {g.left, g.bottom}};
        *out++ = {{x1, y0}, {g.right, g.top}};
        *out++ = {{x1, y1}, {g.right, g.bottom}};
        px = x1;
    }
}

bool Renderer::drawText(FontID font, const char* text, float x, float y, float charWidth, float charHeight,
                        SamplerStateID samplerState, BlendStateID blendState, DepthStateID depthState) {
    if (font == ID_NONE) return false;
    unsigned n = 0;
    // This count must skip the same bytes as buildTextVertices, because it sizes the buffer that
    // method fills. "Hi\nyo" counts 4, giving 24 vertices.
    for (const char* c = text; *c; ++c) n += *c != '\n';
    // Empty text, or text of line feeds alone, succeeds without a draw.
    if (n == 0) return true;

    const unsigned nVertices = 6 * n;
    if (nVertices > textVertexCapacity) {
        // The result goes to a separate pointer so that, on failure, textVertices still owns the
        // old block and its capacity still holds.
        void* grown = std::realloc(textVertices, sizeof(TexVertex) * nVertices);
        if (grown == nullptr) return false;
        textVertices = static_cast<TexVertex*>(grown);
        textVertexCapacity = nVertices;
    }
    buildTextVertices(font, text, x, y, charWidth, charHeight, textVertices);

    // A text longer than one draw takes goes in several, each of whole
    // characters.
    for (unsigned first = 0; first < nVertices; first += VERTICES_PER_BATCH) {
        // With 16-byte vertices a batch is 4096 / 6 * 6 = 4092, or 682 characters. A text of 700
        // characters (4200 vertices) goes as 4092 and then 108.
        const unsigned count = nVertices - first < VERTICES_PER_BATCH ? nVertices - first : VERTICES_PER_BATCH;
        drawTextured2D(PRIM_TRIANGLES, textVertices + first, count, fonts[font].texture, samplerState, blendState,
                       depthState, nullptr);
    }
    return true;
}
