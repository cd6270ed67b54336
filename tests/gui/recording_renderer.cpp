/*
 * Turns drawing calls into plain data that tests can inspect. Both draw methods append to one list
 * in call order, and texts and shapes later sort that list by whether a draw used the font
 * texture. Neither changes the list, so draws pile up until a test clears them.
 */
#include "tests/gui/recording_renderer.h"

FontID RecordingRenderer::addTestFont(float advance) {
    Font font;
    for (int c = 0; c < 256; c++) font.glyphs[c] = Glyph{0, 0, 1, 1, advance};
    font.texture = FONT_TEXTURE;
    return FontID(fonts.add(font));
}

TextureID RecordingRenderer::addTexture(Image& image, SamplerStateID samplerState, unsigned /*flags*/) {
    if (failTextures) return ID_NONE;
    RecordedTexture texture;
    texture.format = image.format;
    texture.width = image.width;
    texture.height = image.height;
    const unsigned char* pixels = image.getPixels(0);
    // Copies the bytes of the first mip level, so the record does not depend on the image
    // afterwards.
    texture.pixels.assign(pixels, pixels + image.getMipChainSize(0, 1));
    texture.sampler = samplerState;
    addedTextures.push_back(texture);
    // IDs count up from 100, which keeps them apart from FONT_TEXTURE at 900 for the first 800
    // textures.
    return nextTexture++;
}

void RecordingRenderer::drawSolid2D(Primitive primitive, const vec2* vertices, unsigned nVertices,
                                    BlendStateID blendState, DepthStateID depthState, const vec4* color) {
    RecordedDraw draw{false, primitive, {}, ID_NONE, ID_NONE, blendState, depthState, color != nullptr, {}};
    // Solid vertices get a zero texCoord so that both kinds of draw share one vertex type.
    for (unsigned i = 0; i < nVertices; i++) draw.vertices.push_back(TexVertex{vertices[i], {0, 0}});
    if (color != nullptr) draw.color = *color;
    draws.push_back(draw);
}

void RecordingRenderer::drawTextured2D(Primitive primitive, const TexVertex* vertices, unsigned nVertices,
                                       TextureID texture, SamplerStateID samplerState, BlendStateID blendState,
                                       DepthStateID depthState, const vec4* color) {
    RecordedDraw draw{true,       primitive,        std::vector<TexVertex>(vertices, vertices + nVertices),
                      texture,    samplerState,     blendState,
                      depthState, color != nullptr, {}};
    if (color != nullptr) draw.color = *color;
    draws.push_back(draw);
}

std::vector<RecordedText> RecordingRenderer::texts() const {
    std::vector<RecordedText> result;
    for (const RecordedDraw& draw : draws) {
        // A glyph takes six vertices, so 18 of them mean 3 glyphs. A font draw with fewer than six
        // appears neither here nor in shapes.
        if (!draw.textured || draw.texture != FONT_TEXTURE || draw.vertices.size() < 6) continue;
        const TexVertex* v = draw.vertices.data();
        // Relies on vertex 1 lying to the right of vertex 0 and vertex 2 below it: x 10 and 18
        // give width 8, y 20 and 36 give height 16.
        result.push_back(RecordedText{v[0].position.x, v[0].position.y, v[2].position.y - v[0].position.y,
                                      v[1].position.x - v[0].position.x, unsigned(draw.vertices.size() / 6)});
    }
    return result;
}

std::vector<RecordedDraw> RecordingRenderer::shapes() const {
    std::vector<RecordedDraw> result;
    for (const RecordedDraw& draw : draws)
        if (!(draw.textured && draw.texture == FONT_TEXTURE)) result.push_back(draw);
    return result;
}
