// The live metrics of the demo's passes on the test photographs, against the
// same figures computed on the processor from the blocks read back. The
// device (llvmpipe) brings the thirds to whole levels its own way (see
// inspect_test.cpp): decoded that way on the processor the figures must
// agree within 0.05 dB; the reference decoder's truncated thirds give
// figures a little apart, which the test reports.

#include "demo/block_inspector.h"
#include "demo/compress_pass.h"
#include "demo/inspect_metrics.h"
#include "tools/bc1_reference/headless_pass.h"
#include "tools/bc1_reference/picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Encodes photographs with the GPU pass in a headless renderer, then holds two readers of the
// resulting compressed texture against the block bytes read back. One test waits for the device's
// error figures and compares them with cpuMetrics, once per photograph and encoder; the other asks
// the inspector for single blocks and compares their bytes and source colours. The order matters:
// the picture is set, then encoded, and then measured or inspected, because the later steps take
// the pass's own textures. Results arrive some time after they are asked for, so both tests poll
// until a deadline.
std::string sourcePath(const std::string& relative) {
    // Without the variable, paths start at the working directory, so the test must then run from
    // the source root.
    const char* root = std::getenv("VARENNA_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

// Expands a 5:6:5 colour to 8 bits by repeating each channel's top bits below it, so that 0 stays
// 0 and full scale reaches 255: a red of 16 becomes 128 | 4 = 132.
void widen(uint16_t v, int rgb[3]) {
    int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    rgb[0] = (r << 3) | (r >> 2), rgb[1] = (g << 2) | (g >> 4), rgb[2] = (b << 3) | (b >> 2);
}

// The figures of a level decoded as llvmpipe decodes (thirds in 8-bit fixed
// point, the weights 85 and 170 of 256, truncated), or, with `truncated`,
// with the reference decoder's truncated thirds.
EncoderMetrics cpuMetrics(const Picture& source, const std::vector<uint8_t>& blocks, bool truncated) {
    // Rounded up, as a partly covered block at the right edge is stored too: a width of 23 gives 6
    // blocks per row.
    const int wide = (source.width + 3) / 4;
    double squares = 0, luma = 0;
    int largest = 0;
    // Walks the picture's texels, not the blocks', so the padding of edge blocks never enters the
    // sums.
    for (int y = 0; y < source.height; y++)
        for (int x = 0; x < source.width; x++) {
            const uint8_t* block = &blocks[(size_t(y / 4) * wide + x / 4) * 8];
            uint8_t rgb[16][3];
            decodeBC1Block(block, rgb);
            const int t = (y % 4) * 4 + x % 4;
            // Bytes 4 to 7 hold a row of indices each, the leftmost texel in the lowest bits: t =
            // 6 reads bits 4 and 5 of byte 5.
            const int index = (block[4 + t / 4] >> (2 * (t % 4))) & 3;
            int decoded[3] = {rgb[t][0], rgb[t][1], rgb[t][2]};
            // Indices 0 and 1 are the endpoints themselves, and a three-colour block has no
            // thirds, so those texels keep decodeBC1Block's value.
            if (!truncated && isFourColourBlock(block) && index >= 2) {
                int e0[3], e1[3];
                widen(uint16_t(block[0] | block[1] << 8), e0);
                widen(uint16_t(block[2] | block[3] << 8), e1);
                const int weight = index == 2 ? 85 : 170;
                // Between 0 and 255 at weight 85 this gives 21675 >> 8 = 84, where an exact third
                // is 85. The weights sum to 256, so equal endpoints come out unchanged.
                for (int c = 0; c < 3; c++) decoded[c] = (e0[c] * (256 - weight) + e1[c] * weight) >> 8;
            }
            const uint8_t* s = source.at(x, y);
            double lumaError = 0;
            const double weights[3] = {0.299, 0.587, 0.114};
            for (int c = 0; c < 3; c++) {
                int e = decoded[c] - s[c];
                squares += double(e) * e;
                // The error keeps its sign until the channels are summed, so opposite errors
                // partly cancel: red +10 with green -5 leaves about 0.06.
                lumaError += weights[c] * e;
                largest = std::max(largest, std::abs(e));
            }
            luma += lumaError * lumaError;
        }
    return metricsFromSums(squares, luma, largest, long(source.width) * source.height);
}

TEST(PhotoMetrics, DeviceFiguresAgreeWithTheBlocksDecodedOnTheProcessor) {
    HeadlessPass headless;
    std::string error;
    ASSERT_TRUE(headless.open(sourcePath("demo/compress.shd").c_str(), &error)) << error;
    MetricsPass metrics;
    ASSERT_TRUE(metrics.load(headless.renderer(), sourcePath("demo/inspect_metrics.shd").c_str()));
    const char* const photos[] = {"Dune.jpg",      "Garden.jpg",   "LadyBird.jpg",
                                  "RainDrops.jpg", "TwoWings.jpg", "Wood.jpg"};
    for (const char* name : photos) {
        Picture picture;
        ASSERT_TRUE(
            loadWholePicture(sourcePath(std::string("tests/demo/compress/photos/") + name).c_str(), &picture, &error))
            << error;
        ASSERT_TRUE(headless.setPicture(picture, &error)) << error;
        for (int e = 0; e < ENCODER_COUNT; e++) {
            SCOPED_TRACE(std::string(name) + (e == ENCODER_PLAIN ? ", plain" : ", least-squares"));
            std::vector<uint8_t> blocks;
            ASSERT_TRUE(headless.encode(Encoder(e), &blocks, &error)) << error;
            CompressPass* pass = headless.pass();
            ASSERT_TRUE(
                metrics.measure(pass->sourceTexture(), pass->compressedTexture(), picture.width, picture.height, e));
            EncoderMetrics device;
            int tag = -1;
            // A fresh deadline for each measurement makes a lost result fail the test instead of
            // hanging it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!metrics.takeResult(&device, &tag)) {
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the metrics never came back";
                std::this_thread::yield();
            }
            // The tag passed to measure comes back with the figures, which shows they belong to
            // this encoder and not to the previous round.
            EXPECT_EQ(tag, e);
            EncoderMetrics asDevice = cpuMetrics(picture, blocks, false);
            EncoderMetrics reference = cpuMetrics(picture, blocks, true);
            EXPECT_NEAR(device.rgbPsnr, asDevice.rgbPsnr, 0.05);
            EXPECT_NEAR(device.lumaPsnr, asDevice.lumaPsnr, 0.05);
            // Compared exactly, since a maximum of whole levels exposes a one-level decoding
            // difference that the PSNR tolerance could hide.
            EXPECT_EQ(device.largestError, asDevice.largestError);
            // The reference decoder's figure, for the report.
            EXPECT_NEAR(bc1Psnr(picture, blocks, BC1_TRUNCATE), reference.rgbPsnr, 1e-9);
            std::printf(
                "%-13s %-13s %dx%d: device %.3f dB (Y %.3f, max %d); its decoding on the CPU %.3f dB; "
                "reference (truncated thirds) %.3f dB\n",
                name, e == ENCODER_PLAIN ? "plain" : "least-squares", picture.width, picture.height, device.rgbPsnr,
                device.lumaPsnr, device.largestError, asDevice.rgbPsnr, reference.rgbPsnr);
        }
    }
}

// The inspector's block of a photograph is the pass's block at that place,
// as the whole level read back has it, and its source colours the picture's.
TEST(PhotoMetrics, InspectedBlocksAreThePassesBlocks) {
    HeadlessPass headless;
    std::string error;
    ASSERT_TRUE(headless.open(sourcePath("demo/compress.shd").c_str(), &error)) << error;
    BlockInspector inspector;
    ASSERT_TRUE(inspector.load(headless.renderer(), sourcePath("demo/inspect_block.shd").c_str()));
    Picture picture;
    ASSERT_TRUE(loadWholePicture(sourcePath("tests/demo/compress/photos/LadyBird.jpg").c_str(), &picture, &error))
        << error;
    ASSERT_TRUE(headless.setPicture(picture, &error)) << error;
    SourcePicture source;
    source.width = picture.width;
    source.height = picture.height;
    // Drops every fourth byte, the alpha, as the inspector's source holds three bytes per texel.
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
        source.rgb.insert(source.rgb.end(), &picture.rgba[i], &picture.rgba[i] + 3);
    std::vector<uint8_t> blocks;
    ASSERT_TRUE(headless.encode(ENCODER_LEAST_SQUARES, &blocks, &error)) << error;
    CompressPass* pass = headless.pass();
    const int wide = pass->blocksWide(), high = pass->blocksHigh();
    // The corners cover the first and last block of each row and column, where off-by-one errors
    // and partly covered blocks show up; the fifth place lies inside.
    const int places[][2] = {{0, 0}, {wide - 1, 0}, {0, high - 1}, {wide - 1, high - 1}, {wide / 3, high / 2}};
    for (const auto& place : places) {
        SCOPED_TRACE(testing::Message() << "block " << place[0] << ", " << place[1]);
        ASSERT_TRUE(inspector.request(pass->blockTarget(), pass->compressedTexture(), place[0], place[1]));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!inspector.poll(source)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the block never came back";
            std::this_thread::yield();
        }
        const InspectedBlock& shown = inspector.shown;
        ASSERT_EQ(shown.x, place[0]);
        ASSERT_EQ(shown.y, place[1]);
        EXPECT_EQ(std::memcmp(shown.bytes, &blocks[(size_t(place[1]) * wide + place[0]) * 8], 8), 0);
        for (int t = 0; t < 16; t++) {
            // Texels past the picture's edge have no source colour, and picture.at would be asked
            // for a place outside the picture.
            if (!shown.inside[t]) continue;
            EXPECT_EQ(std::memcmp(shown.source[t], picture.at(place[0] * 4 + t % 4, place[1] * 4 + t / 4), 3), 0)
                << "texel " << t;
        }
    }
}

}  // namespace
