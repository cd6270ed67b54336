/*
 * Builds the stack of devices under the readback tests and turns textures into words that a test
 * can compare. SetUp() wraps the real device twice, gives the renderer the outer wrapper and opens
 * a cleared frame, so a test can draw at once. The drawing helpers go through the renderer and so
 * through both wrappers. readBack() uses the real device directly, so its copies are neither
 * recorded nor made to fail.
 */
#include "tests/renderer/drawing/drawing_fixture.h"

#include <stb/stb_image_write.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Ids 0, 1 and 2 give uv (0, 0), (2, 0) and (0, 2), thus positions (-1, 1), (3, 1) and (-1, -3).
// That one triangle covers the whole clip square, and its parts outside are clipped away.
const char* const fullTargetVertexShader =
    "float4 main(uint id : SV_VertexID) : SV_Position {\n"
    "    float2 uv = float2((id << 1) & 2, id & 2);\n"
    "    return float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1);\n"
    "}\n";

std::string Pixels::savePNG(const char* name) const {
    const char* binary = std::getenv("VARENNA_BINARY_DIR");
    const std::string folder = std::string(binary ? binary : ".") + "/renderer_readbacks";
    // The result is ignored because the folder usually exists from an earlier run. If it really
    // cannot be made, writing the PNG fails and is reported below.
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/" + name + ".png";
    EXPECT_NE(stbi_write_png(path.c_str(), width, height, 4, words.data(), width * 4), 0) << path;
    return path;
}

// Compares byte by byte, since a difference between whole words would let one channel carry into
// the next. Channels of 0x80 and 0x82 differ by 2 and fail at a tolerance of 1.
bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// Red is the low byte, so it comes last: opaque red prints as ff0000ff.
std::string hex(uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", word);
    return text;
}

std::vector<std::string> DrawingTest::errorLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Only lines that begin with the prefix count, and its 7 characters are cut off: "Error: no
    // layout" becomes "no layout".
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Error: ", 0) == 0) lines.push_back(line.substr(7));
    return lines;
}

// Works from the real device outwards. A fatal check may stop it halfway, and TearDown() then
// finds the remaining pointers still null.
void DrawingTest::SetUp() {
    ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                 D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &glDevice),
              S_OK);
    faulty = new FaultyDevice(glDevice);
    recording = new RecordingDevice(faulty);
    // One mip, one slice, one sample and no CPU access, which is why reading it takes a staging
    // copy.
    D3D10_TEXTURE2D_DESC d = {backBufferWidth,
                              backBufferHeight,
                              1,
                              1,
                              DXGI_FORMAT_R8G8B8A8_UNORM,
                              {1, 0},
                              D3D10_USAGE_DEFAULT,
                              D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE,
                              0,
                              0};
    ASSERT_EQ(glDevice->CreateTexture2D(&d, nullptr, &backBuffer), S_OK);
    ASSERT_EQ(glDevice->CreateRenderTargetView(backBuffer, nullptr, &backBufferRTV), S_OK);

    // As the device layer makes the renderer and its default states.
    renderer = new InspectableRenderer(recording);
    // There is no depth view. This has to come before beginBackBufferFrame(), which binds the back
    // buffer.
    renderer->setFrameBuffer(backBufferRTV, nullptr);
    // Assigns just the DefaultStates base of the fixture, so tests can use ids such as noDepthTest
    // as their own members.
    static_cast<DefaultStates&>(*this) = addDefaultStates(renderer);
    pointClamp = renderer->addSamplerState(FILTER_NEAREST, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
    ASSERT_EQ(cullNone, 0);

    beginBackBufferFrame();
    // Clears whatever is bound, so the back buffer must be bound first. Each test then starts from
    // opaque black.
    clearTo(0, 0, 0, 1);
}

void DrawingTest::TearDown() {
    // The renderer goes first, while the devices it was built on still exist. The devices follow
    // from the outermost inwards.
    delete renderer;
    if (backBufferRTV) backBufferRTV->Release();
    if (backBuffer) backBuffer->Release();
    if (recording) recording->Release();
    if (faulty) faulty->Release();
    if (glDevice) glDevice->Release();
}

void DrawingTest::beginBackBufferFrame() {
    renderer->setViewport(backBufferWidth, backBufferHeight);
    renderer->bindBackBuffer();
    renderer->begin2D(0, backBufferWidth, 0, backBufferHeight);
}

void DrawingTest::clearTo(float r, float g, float b, float a) {
    const float color[4] = {r, g, b, a};
    renderer->clear(true, false, false, color, 1, 0);
}

void DrawingTest::drawRect(float x0, float y0, float x1, float y1, const vec4* color, BlendStateID blend) {
    // A strip needs the corners in zigzag order, so that its two triangles share the diagonal from
    // (x1, y0) to (x0, y1).
    const vec2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    renderer->drawSolid2D(PRIM_TRIANGLE_STRIP, corners, 4, blend, noDepthTest, color);
}

void DrawingTest::drawTexturedRect(float x0, float y0, float x1, float y1, TextureID texture, SamplerStateID sampler,
                                   BlendStateID blend, const vec4* color) {
    const TexVertex corners[4] = {{{x0, y0}, {0, 0}}, {{x1, y0}, {1, 0}}, {{x0, y1}, {0, 1}}, {{x1, y1}, {1, 1}}};
    renderer->drawTextured2D(PRIM_TRIANGLE_STRIP, corners, 4, texture, sampler, blend, noDepthTest, color);
}

// The resource must be a 2D texture with 4 bytes per texel, as the cast and the row copy rely on
// it. On failure the result is empty, 0 by 0.
Pixels DrawingTest::readBack(ID3D10Resource* resource, unsigned subresource) {
    Pixels pixels;
    ID3D10Texture2D* texture = static_cast<ID3D10Texture2D*>(resource);
    D3D10_TEXTURE2D_DESC d;
    texture->GetDesc(&d);
    // CopyResource() needs matching size, format, mips and slices, so the description is copied
    // and only what a readable staging texture requires is changed.
    D3D10_TEXTURE2D_DESC s = d;
    s.SampleDesc = {1, 0};
    s.Usage = D3D10_USAGE_STAGING;
    s.BindFlags = 0;
    s.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    s.MiscFlags = 0;
    ID3D10Texture2D* staging = nullptr;
    EXPECT_EQ(glDevice->CreateTexture2D(&s, nullptr, &staging), S_OK);
    if (!staging) return pixels;
    glDevice->CopyResource(staging, texture);
    D3D10_MAPPED_TEXTURE2D mapped = {};
    // Mapping for reading waits until the copy has finished.
    EXPECT_EQ(staging->Map(subresource, D3D10_MAP_READ, 0, &mapped), S_OK);
    if (mapped.pData) {
        // Subresources count the mips of one slice before the next slice, so with 3 mips
        // subresource 4 is mip 1 of slice 1.
        const unsigned level = subresource % d.MipLevels;
        // A mip is never smaller than one texel: a width of 4 at level 3 shifts to 0 and is taken
        // as 1.
        pixels.width = int(d.Width >> level ? d.Width >> level : 1);
        pixels.height = int(d.Height >> level ? d.Height >> level : 1);
        pixels.words.resize(size_t(pixels.width) * pixels.height);
        // The driver may pad rows, making RowPitch larger than width * 4, so the rows are copied
        // one at a time.
        for (int y = 0; y < pixels.height; ++y)
            std::memcpy(&pixels.words[size_t(y) * pixels.width],
                        static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch,
                        size_t(pixels.width) * 4);
        staging->Unmap(subresource);
    }
    staging->Release();
    return pixels;
}
