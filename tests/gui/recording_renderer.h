#pragma once
// RecordingRenderer: a Renderer with no device that records the 2D calls the
// widgets make, and every image handed to addTexture. Text goes through the
// real drawText, which reaches drawTextured2D with the font's texture: give
// the renderer a font with addTestFont and the text draws are recognisable
// by that texture.

#include "renderer/renderer.h"

#include <string>
#include <vector>

struct RecordedDraw {
    bool textured;
    Primitive primitive;
    std::vector<TexVertex> vertices;  // positions only (texCoord 0) for solid draws
    TextureID texture;                // ID_NONE for solid draws
    SamplerStateID sampler;
    BlendStateID blend;
    DepthStateID depth;
    bool hasColor;
    vec4 color;  // meaningful when hasColor
};

struct RecordedTexture {
    FORMAT format;
    int width, height;
    std::vector<unsigned char> pixels;
    SamplerStateID sampler;
};

// One drawText call as seen from its vertices: the first glyph's top-left
// corner, the character height, the number of glyphs and the width of the
// first glyph (its advance times the character width).
struct RecordedText {
    float x, y;
    float charHeight;
    float firstGlyphWidth;
    unsigned glyphs;
};

class RecordingRenderer : public Renderer {
public:
    static const TextureID FONT_TEXTURE = 900;

    RecordingRenderer() { initStateCache(); }

    // A font whose every glyph advances by `advance` character widths and
    // whose texture is FONT_TEXTURE.
    FontID addTestFont(float advance = 1.0f);

    // Textured draws with the font texture, as laid out by drawText.
    std::vector<RecordedText> texts() const;
    // Every other draw, in order.
    std::vector<RecordedDraw> shapes() const;

    std::vector<RecordedDraw> draws;
    std::vector<RecordedTexture> addedTextures;
    bool failTextures = false;  // addTexture returns ID_NONE (and records nothing)

    TextureID addTexture(Image& image, SamplerStateID samplerState, unsigned flags) override;
    TextureID addRenderTarget(int, int, int, int, FORMAT, int, SamplerStateID, unsigned) override { return ID_NONE; }
    TextureID addDepthTarget(int, int, int, FORMAT, int, SamplerStateID, unsigned) override { return ID_NONE; }
    bool resizeRenderTarget(TextureID, int, int, int, int) override { return false; }
    void removeTexture(TextureID) override {}
    ShaderID addShader(const char*, const char*, const char*, int, int, int, const char*, const char*, const char*, int,
                       int, int) override {
        return ID_NONE;
    }
    void removeShader(ShaderID) override {}
    VertexFormatID addVertexFormat(const VertexAttribDesc*, unsigned, ShaderID) override { return ID_NONE; }
    VertexBufferID addVertexBuffer(unsigned, BufferAccess, const void*) override { return ID_NONE; }
    IndexBufferID addIndexBuffer(unsigned, unsigned, BufferAccess, const void*) override { return ID_NONE; }
    SamplerStateID addSamplerState(Filter, AddressMode, AddressMode, AddressMode, float, unsigned, int) override {
        return ID_NONE;
    }
    BlendStateID addBlendState(int, int, int, unsigned) override { return ID_NONE; }
    DepthStateID addDepthState(bool, bool, int, bool, uint8_t, int, int, int, int) override { return ID_NONE; }
    RasterizerStateID addRasterizerState(int, int, bool, bool) override { return ID_NONE; }
    void setTexture(const char*, TextureID, SamplerStateID) override {}
    void setTexture(const char*, TextureID) override {}
    void setTextureSlice(const char*, TextureID, int) override {}
    void commitTextures() override {}
    void setSamplerState(const char*, SamplerStateID) override {}
    void commitSamplerStates() override {}
    void setConstantBytes(const char*, const void*, int) override {}
    void commitConstants() override {}
    void bindRenderTargets(const TextureID*, unsigned, TextureID, int, const int*) override {}
    void bindBackBuffer() override {}
    void bindShader(ShaderID) override {}
    void bindVertexFormat(VertexFormatID) override {}
    void bindVertexBuffer(int, VertexBufferID, int) override {}
    void bindIndexBuffer(IndexBufferID) override {}
    void bindBlendState(BlendStateID, unsigned) override {}
    void bindDepthState(DepthStateID, unsigned) override {}
    void bindRasterizerState(RasterizerStateID) override {}
    void clear(bool, bool, bool, const float*, float, unsigned) override {}
    void drawArrays(Primitive, int, int) override {}
    void drawElements(Primitive, int, int, int, int) override {}
    void begin2D(float, float, float, float) override {}
    void drawSolid2D(Primitive primitive, const vec2* vertices, unsigned nVertices, BlendStateID blendState,
                     DepthStateID depthState, const vec4* color) override;
    void drawTextured2D(Primitive primitive, const TexVertex* vertices, unsigned nVertices, TextureID texture,
                        SamplerStateID samplerState, BlendStateID blendState, DepthStateID depthState,
                        const vec4* color) override;
    void flush() override {}
    void finish() override {}

private:
    TextureID nextTexture = 100;
};
