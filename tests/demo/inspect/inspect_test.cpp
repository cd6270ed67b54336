// The inspection tools through the real renderer on llvmpipe: made pictures
// of known error, the view shader's pixels read back, the inspected block.

#include "app/config.h"
#include "demo/block_inspector.h"
#include "demo/compress_pass.h"
#include "demo/encoder_timer.h"
#include "demo/inspect_dialog.h"
#include "demo/inspect_metrics.h"
#include "demo/inspector.h"
#include "gui/check_box.h"
#include "gui/drop_down_list.h"
#include "gui/slider.h"
#include "math/list.h"
#include "gpu/device.h"
#include "gpu/testing/recording_device.h"
#include "image/image.h"
#include "renderer/direct3d10_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string sourcePath(const std::string& relative) {
    const char* root = std::getenv("VARENNA_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

uint16_t pack565(int r5, int g6, int b5) { return uint16_t((r5 << 11) | (g6 << 5) | b5); }

// Blocks of a width x height picture, in rows, 8 bytes each.
struct Blocks {
    int wide, high;
    std::vector<uint8_t> bytes;
    Blocks(int width, int height) : wide((width + 3) / 4), high((height + 3) / 4), bytes(size_t(wide) * high * 8) {}
    uint8_t* at(int x, int y) { return &bytes[(size_t(y) * wide + x) * 8]; }
    void fill(uint16_t e0, uint16_t e1, uint32_t indices) {
        for (int y = 0; y < high; y++)
            for (int x = 0; x < wide; x++) set(x, y, e0, e1, indices);
    }
    void set(int x, int y, uint16_t e0, uint16_t e1, uint32_t indices) {
        uint8_t* b = at(x, y);
        b[0] = uint8_t(e0), b[1] = uint8_t(e0 >> 8), b[2] = uint8_t(e1), b[3] = uint8_t(e1 >> 8);
        for (int i = 0; i < 4; i++) b[4 + i] = uint8_t(indices >> (8 * i));
    }
};

class InspectDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                     D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &device),
                  S_OK);
        renderer = new Direct3D10Renderer(device);
    }
    void TearDown() override {
        metrics.release();
        blockInspector.release();
        inspector.release();
        deleteWidgets(widgets);
        delete renderer;
        if (device) device->Release();
    }

    // An RGBA8 source texture of a flat colour, or of the given texels.
    TextureID source(int width, int height, const std::vector<uint8_t>& rgba) {
        Image image;
        EXPECT_TRUE(image.loadFromMemory(rgba.data(), FORMAT_RGBA8, width, height));
        return renderer->addTexture(image, ID_NONE, 0);
    }
    static std::vector<uint8_t> flat(int width, int height, int r, int g, int b) {
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        for (size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = uint8_t(r), rgba[i + 1] = uint8_t(g), rgba[i + 2] = uint8_t(b), rgba[i + 3] = 255;
        return rgba;
    }
    // A BC1 texture of the blocks, sampled as the demo samples its own.
    TextureID compressed(const Blocks& blocks) {
        D3D10_TEXTURE2D_DESC desc = {
            UINT(blocks.wide * 4), UINT(blocks.high * 4),      1, 1, DXGI_FORMAT_BC1_UNORM, {1, 0},
            D3D10_USAGE_DEFAULT,   D3D10_BIND_SHADER_RESOURCE, 0, 0};
        D3D10_SUBRESOURCE_DATA data = {blocks.bytes.data(), UINT(blocks.wide * 8), 0};
        ID3D10Texture2D* texture = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&desc, &data, &texture), S_OK);
        return renderer->addTextureResource(texture);
    }

    // Waits (on a deadline) for the measurement issued last.
    bool waitForMetrics(EncoderMetrics* figures, int* tag) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!metrics.takeResult(figures, tag)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }

    // The block target of the blocks: one RG32UI texel per block, as the pass writes it.
    TextureID blockTarget(const Blocks& blocks) {
        D3D10_TEXTURE2D_DESC desc = {
            UINT(blocks.wide),   UINT(blocks.high),          1, 1, DXGI_FORMAT_R32G32_UINT, {1, 0},
            D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
        D3D10_SUBRESOURCE_DATA data = {blocks.bytes.data(), UINT(blocks.wide * 8), 0};
        ID3D10Texture2D* texture = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&desc, &data, &texture), S_OK);
        return renderer->addTextureResource(texture);
    }

    // Asks for a block and waits (on a deadline) until it has come back.
    bool inspectBlock(TextureID blocks, TextureID bc1, int x, int y, const SourcePicture& picture) {
        if (!blockInspector.request(blocks, bc1, x, y)) return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!blockInspector.poll(picture)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return blockInspector.shown.x == x && blockInspector.shown.y == y;
    }

    // The quad drawn by the inspector's view (or, when it declines, nothing)
    // into a width x height RGBA8 target that it fills exactly; its pixels.
    // With `outline`, the outline's draw over the program's own view instead.
    bool drawView(const FrameTextures& frame, std::vector<uint8_t>* pixels, bool outline = false) {
        TextureID target = renderer->addRenderTarget(frame.width, frame.height, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0);
        if (target == ID_NONE) return false;
        renderer->bindRenderTargets(&target, 1, ID_NONE, -1, nullptr);
        const float black[4] = {0, 0, 0, 0};
        renderer->clear(true, false, false, black, 1, 0);
        renderer->reset(RESET_ALL);
        const float s = 1 / QUAD_HALF_SIZE;
        const mat4 fill(s, 0, 0, 0, 0, s, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 1);
        SamplerStateID linear =
            renderer->addSamplerState(FILTER_LINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
        RasterizerStateID cullNone = renderer->addRasterizerState(CULL_NONE, FILL_SOLID, false, false);
        if (outline ? inspector.selectOutline(frame, fill, linear) : inspector.selectView(frame, fill, false, linear)) {
            renderer->setRasterizerState(cullNone);
            renderer->apply();
            renderer->drawArrays(PRIM_TRIANGLE_STRIP, 0, 4);
        }
        renderer->bindBackBuffer();
        return readBack(target, frame.width, frame.height, pixels);
    }

    // The overlay drawn over a black width x height RGBA8 target, after the
    // view chosen with `showSource` (F5); its pixels.
    bool drawOverlay(const FrameTextures& frame, int width, int height, bool showSource, std::vector<uint8_t>* pixels) {
        TextureID target = renderer->addRenderTarget(width, height, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0);
        if (target == ID_NONE) return false;
        renderer->bindRenderTargets(&target, 1, ID_NONE, -1, nullptr);
        const float black[4] = {0, 0, 0, 0};
        renderer->clear(true, false, false, black, 1, 0);
        renderer->reset(RESET_ALL);
        inspector.selectView(frame, mat4(), showSource, ID_NONE);
        renderer->begin2D(0, float(width), 0, float(height));
        inspector.drawOverlay(width, height, ID_NONE, ID_NONE, ID_NONE, ID_NONE, 50);
        renderer->bindBackBuffer();
        return readBack(target, width, height, pixels);
    }

    // The target's RGBA8 pixels, rows top first; the target is removed.
    bool readBack(TextureID target, int width, int height, std::vector<uint8_t>* pixels) {
        D3D10_TEXTURE2D_DESC desc = {};
        ID3D10Texture2D* resource = static_cast<ID3D10Texture2D*>(renderer->getResource(target));
        resource->GetDesc(&desc);
        desc.Usage = D3D10_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
        ID3D10Texture2D* staging = nullptr;
        if (device->CreateTexture2D(&desc, nullptr, &staging) != S_OK) return false;
        device->CopyResource(staging, resource);
        D3D10_MAPPED_TEXTURE2D mapped = {};
        bool mappedOk = staging->Map(0, D3D10_MAP_READ, 0, &mapped) == S_OK;
        if (mappedOk) {
            pixels->resize(size_t(width) * height * 4);
            for (int y = 0; y < height; y++)
                std::memcpy(&(*pixels)[size_t(y) * width * 4],
                            static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch, size_t(width) * 4);
            staging->Unmap(0);
        }
        staging->Release();
        renderer->removeTexture(target);
        return mappedOk;
    }

    // Runs the test from the program's folder, where the build lays out
    // the shader files the inspector loads by name.
    bool enterProgramFolder() {
        const char* binary = std::getenv("VARENNA_BINARY_DIR");
        return binary != nullptr && chdir((std::string(binary) + "/bin").c_str()) == 0;
    }

    ID3D10Device1* device = nullptr;
    Direct3D10Renderer* renderer = nullptr;
    MetricsPass metrics;
    BlockInspector blockInspector;
    Inspector inspector;
    List<Widget*> widgets;
};

// A flat picture whose colour 5:6:5 cannot hold, against blocks of the
// nearest 5:6:5 colour: every texel is off by the same known amounts.
TEST_F(InspectDevice, MetricsOfAFlatPictureAreKnown) {
    ASSERT_TRUE(metrics.load(renderer, sourcePath("demo/inspect_metrics.shd").c_str()));
    struct Case {
        int width, height;
        int r, g, b;     // the source colour
        int r5, g6, b5;  // the blocks' colour
    };
    const Case cases[] = {
        {64, 64, 100, 150, 200, 12, 37, 25},  // decodes to 99, 150, 206: errors 1, 0, 6
        {37, 21, 3, 250, 129, 0, 62, 16},     // edge blocks; decodes to 0, 251, 132: errors 3, 1, 3
        {1, 2, 255, 0, 7, 31, 0, 0},          // one block, mostly padding; decodes to 255, 0, 0: error 7 in blue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Blocks blocks(c.width, c.height);
        blocks.fill(pack565(c.r5, c.g6, c.b5), pack565(c.r5, c.g6, c.b5), 0);
        TextureID src = source(c.width, c.height, flat(c.width, c.height, c.r, c.g, c.b));
        TextureID bc1 = compressed(blocks);
        ASSERT_TRUE(metrics.measure(src, bc1, c.width, c.height, 7));
        EncoderMetrics figures;
        int tag = -1;
        ASSERT_TRUE(waitForMetrics(&figures, &tag));
        EXPECT_EQ(tag, 7);

        const int decoded[3] = {(c.r5 << 3) | (c.r5 >> 2), (c.g6 << 2) | (c.g6 >> 4), (c.b5 << 3) | (c.b5 >> 2)};
        const int colour[3] = {c.r, c.g, c.b};
        double squares = 0, luma = 0;
        int largest = 0;
        const double weights[3] = {0.299, 0.587, 0.114};
        for (int k = 0; k < 3; k++) {
            int e = decoded[k] - colour[k];
            squares += e * e;
            luma += weights[k] * e;
            largest = std::max(largest, std::abs(e));
        }
        EXPECT_NEAR(figures.rgbPsnr, 10 * std::log10(255.0 * 255 / (squares / 3)), 0.01);
        EXPECT_NEAR(figures.lumaPsnr, 10 * std::log10(255.0 * 255 / (luma * luma)), 0.01);
        EXPECT_EQ(figures.largestError, largest);
    }
}

// The device's BC1 decoding of the thirds, read back through the inspector
// from blocks whose endpoints put (2 e0 + e1) / 3 on every remainder. The
// format leaves the rounding to the decoder; llvmpipe interpolates in 8-bit
// fixed point, e0 + ((e1 - e0) w) >> 8 with w = 85 for index 2 and 170 for
// index 3, truncated: colour 2 = (171 e0 + 85 e1) >> 8, colour 3 =
// (86 e0 + 170 e1) >> 8. That is one level off the exactly truncated thirds
// for about a quarter of all endpoint pairs; this test tells which rule the
// device follows.
TEST_F(InspectDevice, DeviceDecodesTheThirdsInEightBitFixedPoint) {
    ASSERT_TRUE(blockInspector.load(renderer, sourcePath("demo/inspect_block.shd").c_str()));
    Blocks blocks(256, 4);
    const uint32_t allIndices = 0xE4E4E4E4u;  // every row: indices 0, 1, 2, 3
    for (int b = 0; b < blocks.wide; b++) {
        // Endpoint 0 above endpoint 1 (four colours); channel levels stepping
        // by different amounts so that the sums' remainders vary.
        uint16_t e0 = pack565(31 - b % 7, 63 - b, 20 + b % 11), e1 = pack565(b % 5, b, b % 13);
        blocks.set(b, 0, e0, e1, allIndices);
    }
    TextureID bc1 = compressed(blocks), target = blockTarget(blocks);
    SourcePicture picture;
    picture.width = 1024;
    picture.height = 4;
    picture.rgb.assign(size_t(1024) * 4 * 3, 0);
    int fixedPoint = 0, truncated = 0, thirds = 0;
    for (int b = 0; b < blocks.wide; b++) {
        ASSERT_TRUE(inspectBlock(target, bc1, b, 0, picture)) << "block " << b;
        const InspectedBlock& shown = blockInspector.shown;
        uint8_t c0[3], c1[3];
        widen565(blockEndpoint(shown.bytes, 0), c0);
        widen565(blockEndpoint(shown.bytes, 1), c1);
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(shown.decoded[0][c], c0[c]);
            EXPECT_EQ(shown.decoded[1][c], c1[c]);
            for (int index = 2; index <= 3; index++) {
                const int got = shown.decoded[index][c], weight = index == 2 ? 85 : 170;
                const int sum = index == 2 ? 2 * c0[c] + c1[c] : c0[c] + 2 * c1[c];
                thirds++;
                fixedPoint += got == (c0[c] * (256 - weight) + c1[c] * weight) >> 8;
                truncated += got == sum / 3;
            }
        }
    }
    std::printf("%d thirds: %d as 8-bit fixed point, %d as truncated exact thirds\n", thirds, fixedPoint, truncated);
    EXPECT_EQ(fixedPoint, thirds);
    EXPECT_LT(truncated, thirds);  // the blocks do tell the two rules apart
}

// The inspected block is the block as stored, decoded as the device decodes
// it, beside the picture's texels, with the error over the texels inside.
TEST_F(InspectDevice, InspectedBlockIsTheStoredBlock) {
    ASSERT_TRUE(blockInspector.load(renderer, sourcePath("demo/inspect_block.shd").c_str()));
    const int width = 10, height = 6;  // edge blocks reach past the picture
    Blocks blocks(width, height);
    blocks.fill(pack565(1, 2, 3), pack565(1, 2, 3), 0);
    const uint16_t e0 = pack565(30, 40, 2), e1 = pack565(3, 20, 29);
    const uint32_t indices = 0x1B2D3E4Fu;
    blocks.set(2, 1, e0, e1, indices);
    blocks.set(1, 0, e1, e0, indices);  // three colours: endpoint 0 below endpoint 1
    TextureID bc1 = compressed(blocks), target = blockTarget(blocks);
    SourcePicture picture;
    picture.width = width;
    picture.height = height;
    for (int i = 0; i < width * height * 3; i++) picture.rgb.push_back(uint8_t(i * 37 % 256));

    struct Case {
        int x, y;
        bool fourColours;
        int texelsInside;
    };
    const Case cases[] = {{2, 1, true, 4}, {1, 0, false, 16}, {0, 1, false, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.x << ", " << c.y);
        ASSERT_TRUE(inspectBlock(target, bc1, c.x, c.y, picture));
        const InspectedBlock& shown = blockInspector.shown;
        EXPECT_EQ(std::memcmp(shown.bytes, blocks.at(c.x, c.y), 8), 0);
        EXPECT_EQ(blockIsFourColour(shown.bytes), c.fourColours);

        // The device's decoding against the palette rule: the endpoints
        // exactly, the colours between within a level (the test above shows
        // how the device rounds the thirds); the errors from what it decoded.
        uint8_t p[4][3];
        widen565(blockEndpoint(shown.bytes, 0), p[0]);
        widen565(blockEndpoint(shown.bytes, 1), p[1]);
        for (int k = 0; k < 3; k++) {
            p[2][k] = uint8_t(c.fourColours ? (2 * p[0][k] + p[1][k]) / 3 : (p[0][k] + p[1][k]) / 2);
            p[3][k] = uint8_t(c.fourColours ? (p[0][k] + 2 * p[1][k]) / 3 : 0);
        }
        double squares = 0;
        int inside = 0, largest = 0;
        for (int t = 0; t < 16; t++) {
            const int index = blockIndex(shown.bytes, t);
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(shown.decoded[t][k], p[index][k], index < 2 ? 0 : 1) << "texel " << t << " channel " << k;
            int x = c.x * 4 + t % 4, y = c.y * 4 + t / 4;
            ASSERT_EQ(shown.inside[t], x < width && y < height) << "texel " << t;
            if (!shown.inside[t]) continue;
            inside++;
            const uint8_t* source = &picture.rgb[(size_t(y) * width + x) * 3];
            EXPECT_EQ(std::memcmp(shown.source[t], source, 3), 0) << "texel " << t;
            for (int k = 0; k < 3; k++) {
                int e = std::abs(int(shown.decoded[t][k]) - int(source[k]));
                squares += e * e;
                largest = std::max(largest, e);
            }
        }
        EXPECT_EQ(inside, c.texelsInside);
        EXPECT_NEAR(shown.rmsError, std::sqrt(squares / (3 * inside)), 1e-9);
        EXPECT_EQ(shown.largestError, largest);
    }
}

// The views' pixels on a small made picture: each texel's exact error is
// known, and each pixel of the target samples one texel at its centre.
class InspectViews : public InspectDevice {
protected:
    void SetUp() override {
        InspectDevice::SetUp();
        ASSERT_TRUE(enterProgramFolder());
        for (int y = 0; y < SIZE; y++)
            for (int x = 0; x < SIZE; x++) {
                uint8_t* t = &sourceTexels[(y * SIZE + x) * 4];
                t[0] = uint8_t(100 + 3 * x), t[1] = uint8_t(150 - 5 * y), t[2] = uint8_t(200 + x - y), t[3] = 255;
            }
        // Four flat blocks of known colours, and the other encoder's blocks.
        Blocks a(SIZE, SIZE), b(SIZE, SIZE);
        const uint16_t colours[4] = {pack565(12, 37, 25), pack565(13, 36, 25), pack565(14, 30, 24),
                                     pack565(12, 33, 26)};
        for (int i = 0; i < 4; i++) {
            a.set(i % 2, i / 2, colours[i], colours[i], 0);
            b.set(i % 2, i / 2, colours[3 - i], colours[3 - i], 0);
            widen565(colours[i], decodedA[i]);
            widen565(colours[3 - i], decodedB[i]);
        }
        frame = FrameTextures{source(SIZE, SIZE, sourceTexels), compressed(a), blockTarget(a), SIZE, SIZE};
        ASSERT_TRUE(inspector.load(renderer));
        ASSERT_TRUE(inspector.followPicture(frame.compressed));
        inspector.keepOther(compressed(b));
    }

    static constexpr int SIZE = 8;
    std::vector<uint8_t> sourceTexels = std::vector<uint8_t>(SIZE * SIZE * 4);
    uint8_t decodedA[4][3], decodedB[4][3];  // per block
    FrameTextures frame;

    const uint8_t* src(int x, int y) const { return &sourceTexels[(y * SIZE + x) * 4]; }
    const uint8_t* decoded(int x, int y) const { return decodedA[(y / 4) * 2 + x / 4]; }
    const uint8_t* other(int x, int y) const { return decodedB[(y / 4) * 2 + x / 4]; }

    // Every pixel against the expected colour, within one level (the
    // shader's float arithmetic and the target's rounding).
    template <class Expected>
    void expectPixels(const std::vector<uint8_t>& pixels, Expected expected) {
        int wrong = 0;
        for (int y = 0; y < SIZE; y++)
            for (int x = 0; x < SIZE; x++) {
                float want[3];
                expected(x, y, want);
                for (int c = 0; c < 3; c++) {
                    int got = pixels[(y * SIZE + x) * 4 + c];
                    if (std::fabs(got - want[c]) > 1 && wrong++ < 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": " << got << ", expected "
                                      << want[c];
                }
            }
    }
};

TEST_F(InspectViews, DifferenceAndABAreTheErrorTimesTheGain) {
    for (int gain : {1, 8, 64}) {
        SCOPED_TRACE(testing::Message() << "gain " << gain);
        inspector.settings.gain = gain;
        std::vector<uint8_t> pixels;
        inspector.settings.view = VIEW_DIFFERENCE;
        ASSERT_TRUE(drawView(frame, &pixels));
        expectPixels(pixels, [&](int x, int y, float* want) {
            for (int c = 0; c < 3; c++) want[c] = std::min(255, std::abs(decoded(x, y)[c] - src(x, y)[c]) * gain);
        });
        inspector.settings.view = VIEW_AB;
        ASSERT_TRUE(drawView(frame, &pixels));
        expectPixels(pixels, [&](int x, int y, float* want) {
            for (int c = 0; c < 3; c++) want[c] = std::min(255, std::abs(decoded(x, y)[c] - other(x, y)[c]) * gain);
        });
    }
}

TEST_F(InspectViews, HeatMapIsTheLargestErrorOnTheRamp) {
    for (int gain : {4, 16}) {
        SCOPED_TRACE(testing::Message() << "gain " << gain);
        inspector.settings.view = VIEW_HEAT_MAP;
        inspector.settings.gain = gain;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(drawView(frame, &pixels));
        int distinct = 0, previous = -1;
        expectPixels(pixels, [&](int x, int y, float* want) {
            int largest = 0;
            for (int c = 0; c < 3; c++) largest = std::max(largest, std::abs(decoded(x, y)[c] - src(x, y)[c]));
            distinct += largest != previous;
            previous = largest;
            float t = std::min(1.0f, largest / heatMapRange(gain)) * 4;
            int stop = std::min(int(t), 3);
            const float* a = &HEAT_RAMP[stop].x;
            const float* b = &HEAT_RAMP[stop + 1].x;
            for (int c = 0; c < 3; c++) want[c] = (a[c] + (b[c] - a[c]) * (t - stop)) * 255;
        });
        EXPECT_GT(distinct, 8);  // the picture's errors vary, so the test sees the ramp, not one colour
    }
}

TEST_F(InspectViews, SourceViewAndTheDefaultView) {
    std::vector<uint8_t> pixels;
    inspector.settings.view = VIEW_SOURCE;
    inspector.settings.zoom = true;  // nearest texel: the inspector's own shader
    ASSERT_TRUE(drawView(frame, &pixels));
    expectPixels(pixels, [&](int x, int y, float* want) {
        for (int c = 0; c < 3; c++) want[c] = src(x, y)[c];
    });
    inspector.settings.view = VIEW_COMPRESSED;
    ASSERT_TRUE(drawView(frame, &pixels));
    expectPixels(pixels, [&](int x, int y, float* want) {
        for (int c = 0; c < 3; c++) want[c] = decoded(x, y)[c];
    });
    // Nothing to inspect: the inspector leaves the quad to the demo's own view.
    inspector.settings.zoom = false;
    FrameTextures unused = frame;
    EXPECT_FALSE(inspector.selectView(unused, mat4(), false, ID_NONE));
    // A selected block too: the demo's own view (viewTex.shd, which may be
    // edited live) draws the quad, and a second draw adds the outline alone.
    inspector.selectedX = 1;
    inspector.selectedY = 0;
    EXPECT_FALSE(inspector.selectView(unused, mat4(), false, ID_NONE));
    ASSERT_TRUE(drawView(frame, &pixels, true));
    int outlined = 0, drawnElsewhere = 0;
    for (int y = 0; y < frame.height; y++)
        for (int x = 0; x < frame.width; x++) {
            const uint8_t* p = &pixels[(size_t(y) * frame.width + x) * 4];
            const bool nearBlock = x >= 4 - 2 && x < 8 + 2 && y < 4 + 2;
            const bool cleared = p[0] == 0 && p[1] == 0 && p[2] == 0;
            if (nearBlock && !cleared) outlined++;
            if (!nearBlock && !cleared) drawnElsewhere++;
        }
    EXPECT_GT(outlined, 0) << "the outline of block (1, 0)";
    EXPECT_EQ(drawnElsewhere, 0) << "the outline's draw touches nothing but the outline";
    inspector.selectedX = inspector.selectedY = -1;
    EXPECT_FALSE(inspector.selectOutline(unused, mat4(), ID_NONE)) << "no block, no outline";
}

// The heat map's legend belongs to the heat map on screen: F5 showing the
// source takes it away, as does any other view.
TEST_F(InspectViews, TheLegendShowsWithTheHeatMapOnly) {
    const int width = 320, height = 240;
    // Near the legend's bright end: x 8 to 184, y height - 38 to height - 24.
    const int x = 175, y = height - 31;
    struct Case {
        const char* what;
        int view;
        bool showSource;
        bool legend;
    };
    const Case cases[] = {
        {"heat map", VIEW_HEAT_MAP, false, true},
        {"heat map with F5 held", VIEW_HEAT_MAP, true, false},
        {"difference", VIEW_DIFFERENCE, false, false},
        {"source", VIEW_SOURCE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inspector.settings.view = c.view;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(drawOverlay(frame, width, height, c.showSource, &pixels));
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        if (c.legend) {
            EXPECT_GT(p[0], 200) << "pale yellow: " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
            EXPECT_GT(p[1], 150);
        } else {
            EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), long(pixels.size())) << "nothing drawn";
        }
    }
}

// The Inspect dialog's widgets, pressed where they are drawn, change what the
// view draws.
TEST_F(InspectViews, DialogWidgetsChangeTheView) {
    Config config;
    inspector.init(config, widgets, 640, 480);
    InspectDialog* dialog = inspector.dialog;
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(widgets.first->value, dialog);
    EXPECT_FALSE(dialog->visible);
    EXPECT_TRUE(inspector.onKey(VK_F8, true));  // F8
    EXPECT_TRUE(dialog->visible);

    auto press = [&](Widget* widget, float fx, float fy) {
        int x = int(widget->x + fx * widget->width), y = int(widget->y + fy * widget->height);
        dialog->onMouseButton(x, y, MOUSE_LEFT, true);
        dialog->onMouseButton(x, y, MOUSE_LEFT, false);
    };
    // The arrow box's lower half steps to the next view, twice: Difference.
    press(dialog->viewList, 1 - 0.5f * dialog->viewList->height / dialog->viewList->width, 0.8f);
    press(dialog->viewList, 1 - 0.5f * dialog->viewList->height / dialog->viewList->width, 0.8f);
    EXPECT_EQ(inspector.settings.view, VIEW_DIFFERENCE);
    // The gain slider's right end: 64.
    press(dialog->gainSlider, 1, 0.5f);
    EXPECT_EQ(inspector.settings.gain, MAX_GAIN);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(drawView(frame, &pixels));
    expectPixels(pixels, [&](int x, int y, float* want) {
        for (int c = 0; c < 3; c++) want[c] = std::min(255, std::abs(decoded(x, y)[c] - src(x, y)[c]) * MAX_GAIN);
    });

    press(dialog->metricsBox, 0.1f, 0.5f);
    EXPECT_TRUE(inspector.settings.metrics);
    press(dialog->gridBox, 0.1f, 0.5f);
    press(dialog->zoomBox, 0.1f, 0.5f);
    EXPECT_TRUE(inspector.settings.grid);
    EXPECT_TRUE(inspector.settings.zoom);

    // The keys change the same settings, and the widgets follow them.
    EXPECT_TRUE(inspector.onKey(VK_F2, true));  // F2: metrics off
    EXPECT_FALSE(dialog->metricsBox->checked);
    EXPECT_TRUE(inspector.onKey(VK_F3, true));  // F3: the next view
    EXPECT_EQ(dialog->viewList->selectedItem, VIEW_HEAT_MAP);
    EXPECT_TRUE(inspector.onKey(VK_F4, true));  // F4: grid and zoom off together
    EXPECT_FALSE(dialog->gridBox->checked);
    EXPECT_FALSE(dialog->zoomBox->checked);
    EXPECT_FALSE(inspector.onKey(VK_F5, true));  // F5 is not the inspector's

    // A shrunk window keeps the dialog whole inside it, or at its corner
    // when it is larger than the window.
    inspector.onWindowSize(400, 320);
    EXPECT_GE(dialog->x, 0);
    EXPECT_LE(dialog->x + dialog->width, 400);
    EXPECT_LE(dialog->y + dialog->height, 320);
    EXPECT_TRUE(dialog->containsPoint(int(dialog->viewList->x), int(dialog->viewList->y)));
    inspector.onWindowSize(200, 150);
    EXPECT_EQ(dialog->x, 0);
    EXPECT_EQ(dialog->y, 0);

    inspector.saveSettings(config);
    InspectSettings saved;
    saved.load(config);
    EXPECT_EQ(saved.view, VIEW_HEAT_MAP);
    EXPECT_EQ(saved.gain, MAX_GAIN);
}

// The pass's device time: timestamps come back a few passes later and make
// a positive average; a device without timestamp queries says "n/a".
TEST_F(InspectDevice, EncoderTimerTimesThePassOrSaysItCannot) {
    CompressPass pass(renderer);
    ASSERT_TRUE(pass.loadEncoders(sourcePath("demo/compress.shd").c_str()));
    std::string error;
    ASSERT_TRUE(pass.setSource(source(64, 64, flat(64, 64, 10, 200, 30)), 64, 64, &error)) << error;

    EncoderTimer timer;
    ASSERT_TRUE(timer.create(device));
    char text[64];
    formatEncoderCost(timer, ENCODER_PLAIN, 64 * 64, text, sizeof text);
    EXPECT_STREQ(text, "...");  // nothing measured yet
    double now = 0;
    timer.poll(now);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (timer.average(ENCODER_PLAIN) <= 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no time came back";
        timer.begin(ENCODER_PLAIN);
        pass.encode(ENCODER_PLAIN);
        timer.end();
        now += 0.1;  // program time, so that the average's stretch ends
        timer.poll(now);
    }
    EXPECT_LT(timer.average(ENCODER_PLAIN), 10.0);       // seconds: a time, not a tick count
    EXPECT_LT(timer.average(ENCODER_LEAST_SQUARES), 0);  // never timed
    formatEncoderCost(timer, ENCODER_PLAIN, 64 * 64, text, sizeof text);
    EXPECT_NE(std::strstr(text, " ms "), nullptr) << text;
    EXPECT_NE(std::strstr(text, "px/s"), nullptr) << text;

    RecordingDevice refusing(device);
    refusing.refuseTimestampQueries();
    EncoderTimer without;
    EXPECT_FALSE(without.create(&refusing));
    EXPECT_FALSE(without.available());
    without.begin(ENCODER_PLAIN);  // does nothing
    without.end();
    without.poll(1);
    formatEncoderCost(without, ENCODER_PLAIN, 64 * 64, text, sizeof text);
    EXPECT_STREQ(text, "n/a");
}

}  // namespace
