#pragma once
// What the renderer's readback tests share: a Direct3D10Renderer on a real
// device, reached through a FaultyDevice (which fails nothing until a test
// tells it to) and a RecordingDevice on top (which counts the calls the
// renderer makes); the default states every application makes, in its
// order; a texture standing in for the window's back buffer; readback of any
// 2D texture as 32-bit words; and a PNG of a readback to look at.

#include "gpu/testing/recording_device.h"
#include "renderer/default_states.h"
#include "renderer/direct3d10_renderer.h"
#include "tests/renderer/drawing/faulty_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The renderer with the parts of its state the tests look at made visible.
class InspectableRenderer : public Direct3D10Renderer {
public:
    using Direct3D10Renderer::Direct3D10Renderer;
    using Direct3D10Renderer::rollingOffset;
    using Direct3D10Renderer::textVertexCapacity;
};

// Pixels read back: rows packed, top row first, one 32-bit word per texel
// (for RGBA8, R in the low byte).
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> words;
    uint32_t at(int x, int y) const { return words[size_t(y) * width + x]; }
    // Writes RGBA8 pixels as a PNG into the build tree's folder
    // "renderer_readbacks"; returns the path.
    std::string savePNG(const char* name) const;
};

// The word an RGBA8 texel reads as.
constexpr uint32_t rgba(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    return r | g << 8 | b << 16 | uint32_t(a) << 24;
}

// Whether two RGBA8 words differ by at most `tolerance` in every channel.
bool near(uint32_t a, uint32_t b, int tolerance = 1);
std::string hex(uint32_t word);

class DrawingTest : public ::testing::Test, protected DefaultStates {
protected:
    static constexpr int backBufferWidth = 64;
    static constexpr int backBufferHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // Clears whatever colour targets are bound (floats 0 to 1).
    void clearTo(float r, float g, float b, float a = 1);
    // Rectangles from (x0, y0) to (x1, y1) in 2D units, as triangle strips;
    // the textured one maps the whole texture onto it.
    void drawRect(float x0, float y0, float x1, float y1, const vec4* color, BlendStateID blend = ID_NONE);
    void drawTexturedRect(float x0, float y0, float x1, float y1, TextureID texture, SamplerStateID sampler,
                          BlendStateID blend = ID_NONE, const vec4* color = nullptr);
    // Binds the back buffer and 2D units of its pixels, as a frame starts.
    void beginBackBufferFrame();

    Pixels readBack(ID3D10Resource* texture, unsigned subresource = 0);
    Pixels readBackBuffer() { return readBack(backBuffer); }

    // The "Error" lines the renderer wrote to standard error while `work` ran.
    template <class Work>
    std::vector<std::string> errorsDuring(Work work) {
        ::testing::internal::CaptureStderr();
        work();
        return errorLines(::testing::internal::GetCapturedStderr());
    }
    static std::vector<std::string> errorLines(const std::string& text);

    ID3D10Device1* glDevice = nullptr;
    FaultyDevice* faulty = nullptr;
    RecordingDevice* recording = nullptr;
    InspectableRenderer* renderer = nullptr;
    ID3D10Texture2D* backBuffer = nullptr;
    ID3D10RenderTargetView* backBufferRTV = nullptr;

    // With the application's default states (DefaultStates), a point
    // sampler for exact texels.
    SamplerStateID pointClamp = ID_NONE;
};

// The vertex stage that covers the bound target with one triangle made from
// the vertex index (no vertex format needed).
extern const char* const fullTargetVertexShader;
