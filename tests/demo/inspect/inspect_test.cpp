// The inspection tools through the real renderer on llvmpipe: made pictures
// of known error, the view shader's pixels read back, the inspected block.

#include "demo/block_inspector.h"
#include "demo/inspect_metrics.h"
#include "gpu/device.h"
#include "image/image.h"
#include "renderer/direct3d10_renderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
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
        inspector.release();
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

    ID3D10Device1* device = nullptr;
    Direct3D10Renderer* renderer = nullptr;
    MetricsPass metrics;
    BlockInspector inspector;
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

}  // namespace
