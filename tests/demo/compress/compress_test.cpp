// The two encoders of compress.shd through the real pass on the device:
// blocks of known kinds (flat, near-flat, two colours, ramps, noise) and the
// test photographs, every block decoded by the reference decoder, and the
// photographs measured against libsquish and stb_dxt in the same run.

#include "image/image.h"
#include "image/png.h"
#include "tools/bc1_reference/bc1_block.h"
#include "tools/bc1_reference/headless_pass.h"
#include "tools/bc1_reference/picture.h"
#include "tools/bc1_reference/reference_encoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

const char* const encoderNames[ENCODER_COUNT] = {"least-squares", "plain"};

std::string sourcePath(const std::string& relative) {
    const char* root = std::getenv("VARENNA_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

// Decoded pictures are saved here for looking at.
std::string outputPath(const std::string& name) {
    const char* binary = std::getenv("VARENNA_BINARY_DIR");
    const std::string folder = std::string(binary ? binary : ".") + "/demo_compress";
    mkdir(folder.c_str(), 0755);
    return folder + "/" + name;
}

void savePicture(const Picture& picture, const std::string& name) {
    Image image;
    ASSERT_TRUE(image.loadFromMemory(picture.rgba.data(), FORMAT_RGBA8, PICTURE_SIZE, PICTURE_SIZE));
    EXPECT_TRUE(savePNG(image, outputPath(name).c_str())) << imageLastError();
}

const uint8_t* blockAtRow(const std::vector<uint8_t>& blocks, int blocksWide, int bx, int by) {
    return &blocks[(size_t(by) * blocksWide + bx) * BC1_BLOCK_BYTES];
}

const uint8_t* blockAt(const std::vector<uint8_t>& blocks, int bx, int by) {
    return blockAtRow(blocks, BLOCKS_PER_ROW, bx, by);
}

int expand(int level, int bits) { return bits == 5 ? (level << 3) | (level >> 2) : (level << 2) | (level >> 4); }

// The least error, in thirds of a level, that a flat block of one channel
// value can reach with one index for all its texels: over every pair of
// levels, the nearest of the four palette values with exact thirds.
int bestFlatErrorInThirds(int value, int bits) {
    int best = 3 * 255;
    const int top = (1 << bits) - 1;
    for (int a = 0; a <= top; ++a)
        for (int b = 0; b <= top; ++b) {
            const int e0 = expand(a, bits), e1 = expand(b, bits);
            const int palette[4] = {3 * e0, 3 * e1, 2 * e0 + e1, e0 + 2 * e1};
            for (int p : palette) best = std::min(best, std::abs(p - 3 * value));
        }
    return best;
}

class CompressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pass = new HeadlessPass;
        std::string error;
        openError = pass->open(sourcePath("demo/compress.shd").c_str(), &error) ? "" : error;
    }
    static void TearDownTestSuite() {
        delete pass;
        pass = nullptr;
    }
    void SetUp() override { ASSERT_EQ(openError, "") << "the pass did not open"; }

    static std::vector<uint8_t> encode(const Picture& picture, Encoder encoder) {
        std::vector<uint8_t> blocks;
        std::string error;
        EXPECT_TRUE(pass->setPicture(picture, &error)) << error;
        EXPECT_TRUE(pass->encode(encoder, &blocks, &error)) << error;
        return blocks;
    }

    static HeadlessPass* pass;
    static std::string openError;
};

HeadlessPass* CompressTest::pass = nullptr;
std::string CompressTest::openError;

// Kinds of synthetic block, by block position.
enum BlockKind {
    KIND_FLAT_REPRESENTABLE,  // one colour that 5:6:5 holds
    KIND_FLAT,                // one colour of any value
    KIND_NEAR_FLAT,           // one colour and its neighbours one step away
    KIND_TWO_COLOURS,
    KIND_RAMP,
    KIND_NOISE,
    KIND_COUNT
};

BlockKind kindOf(int bx, int by) { return BlockKind((bx + 7 * by) % KIND_COUNT); }

// Every block of the picture is of its position's kind, with colours from a
// fixed seed; the extremes black and white come first among the flat ones.
Picture syntheticPicture() {
    Picture picture;
    std::mt19937 random(20261231);
    auto level = [&](int bits) { return int(random() % (1u << bits)); };
    auto byte = [&]() { return int(random() % 256); };
    for (int by = 0; by < BLOCKS_PER_ROW; ++by)
        for (int bx = 0; bx < BLOCKS_PER_ROW; ++bx) {
            int texels[16][3];
            int a[3], b[3];
            const BlockKind kind = kindOf(bx, by);
            if (kind == KIND_FLAT_REPRESENTABLE) {
                a[0] = expand(level(5), 5), a[1] = expand(level(6), 6), a[2] = expand(level(5), 5);
                if (by == 0 && bx < 2 * KIND_COUNT) std::fill(a, a + 3, bx < KIND_COUNT ? 0 : 255);
            } else
                for (int c = 0; c < 3; ++c) a[c] = byte(), b[c] = byte();
            for (int k = 0; k < 16; ++k)
                for (int c = 0; c < 3; ++c) {
                    int v = a[c];
                    switch (kind) {
                    case KIND_FLAT_REPRESENTABLE:
                    case KIND_FLAT: break;
                    case KIND_NEAR_FLAT: v = std::clamp(a[c] + int(random() % 3) - 1, 0, 255); break;
                    case KIND_TWO_COLOURS: v = (random() & 1) ? a[c] : b[c]; break;
                    case KIND_RAMP: v = a[c] + (b[c] - a[c]) * ((k & 3) + (k >> 2)) / 6; break;
                    case KIND_NOISE: v = byte(); break;
                    case KIND_COUNT: break;
                    }
                    texels[k][c] = v;
                }
            for (int k = 0; k < 16; ++k) {
                uint8_t* t = picture.at(bx * 4 + (k & 3), by * 4 + (k >> 2));
                for (int c = 0; c < 3; ++c) t[c] = uint8_t(texels[k][c]);
                t[3] = 255;
            }
        }
    return picture;
}

TEST_F(CompressTest, EveryKindOfBlock) {
    const Picture source = syntheticPicture();
    int flatError[256][2];  // by value, for 5 and 6 bits
    for (int v = 0; v < 256; ++v)
        flatError[v][0] = bestFlatErrorInThirds(v, 5), flatError[v][1] = bestFlatErrorInThirds(v, 6);
    for (int e = 0; e < ENCODER_COUNT; ++e) {
        SCOPED_TRACE(encoderNames[e]);
        const std::vector<uint8_t> blocks = encode(source, Encoder(e));
        ASSERT_EQ(blocks.size(), BC1_LEVEL_BYTES);
        const Picture decoded = decodeBC1Level(blocks);
        savePicture(decoded, std::string("synthetic-") + encoderNames[e] + ".png");
        int threeColourBlack = 0, flatWrong = 0, flatNotBest = 0;
        for (int by = 0; by < BLOCKS_PER_ROW; ++by)
            for (int bx = 0; bx < BLOCKS_PER_ROW; ++bx) {
                if (usesThreeColourBlack(blockAt(blocks, bx, by)) && ++threeColourBlack <= 3)
                    ADD_FAILURE() << "three-colour block with black at " << bx << ", " << by;
                const BlockKind kind = kindOf(bx, by);
                if (kind != KIND_FLAT_REPRESENTABLE && kind != KIND_FLAT) continue;
                const uint8_t* colour = source.at(bx * 4, by * 4);
                int sixths[16][3];
                decodeBC1BlockInSixths(blockAt(blocks, bx, by), BC1_EXACT, sixths);
                for (int k = 0; k < 16; ++k)
                    for (int c = 0; c < 3; ++c) {
                        const int thirds = std::abs(sixths[k][c] - 6 * colour[c]) / 2;
                        if (kind == KIND_FLAT_REPRESENTABLE && thirds != 0 && ++flatWrong <= 3)
                            ADD_FAILURE() << "flat block at " << bx << ", " << by << " channel " << c << ": "
                                          << sixths[k][c] / 6.0 << " for " << int(colour[c]);
                        if (kind == KIND_FLAT && thirds != flatError[colour[c]][c == 1] && ++flatNotBest <= 3)
                            ADD_FAILURE() << "flat block at " << bx << ", " << by << " channel " << c << ": "
                                          << sixths[k][c] / 6.0 << " for " << int(colour[c]) << ", the best is off by "
                                          << flatError[colour[c]][c == 1] << " thirds";
                    }
            }
        EXPECT_EQ(threeColourBlack, 0);
        EXPECT_EQ(flatWrong, 0);
        EXPECT_EQ(flatNotBest, 0);
    }
}

// The least-squares encoder finds two colours exactly wherever both are
// representable: they are its endpoints.
TEST_F(CompressTest, LeastSquaresTwoRepresentableColoursExactly) {
    Picture source;
    std::mt19937 random(7);
    for (int by = 0; by < BLOCKS_PER_ROW; ++by)
        for (int bx = 0; bx < BLOCKS_PER_ROW; ++bx) {
            int a[3], b[3];
            for (int c = 0; c < 3; ++c) {
                const int bits = c == 1 ? 6 : 5;
                a[c] = expand(int(random() % (1u << bits)), bits);
                b[c] = expand(int(random() % (1u << bits)), bits);
            }
            const unsigned pattern = unsigned(random());
            for (int k = 0; k < 16; ++k) {
                uint8_t* t = source.at(bx * 4 + (k & 3), by * 4 + (k >> 2));
                for (int c = 0; c < 3; ++c) t[c] = uint8_t((pattern >> k) & 1 ? a[c] : b[c]);
                t[3] = 255;
            }
        }
    const Picture decoded = decodeBC1Level(encode(source, ENCODER_LEAST_SQUARES));
    EXPECT_EQ(rgbPsnr(source, decoded), INFINITY);
}

// Three colours evenly on a line, two representable ends and their exact
// middle, far apart: only a three-colour block holds them exactly (four
// colours would need an endpoint half the span beyond an end).
TEST_F(CompressTest, LeastSquaresThreeColoursOnALineExactly) {
    Picture source;
    std::mt19937 random(11);
    for (int by = 0; by < BLOCKS_PER_ROW; ++by)
        for (int bx = 0; bx < BLOCKS_PER_ROW; ++bx) {
            int a[3], b[3];
            for (int c = 0; c < 3; ++c) {
                const int bits = c == 1 ? 6 : 5, top = (1 << bits) - 1;
                // Ends of one parity, so that the middle is a whole number:
                // a in the lowest quarter of the levels, b in the upper half.
                do {
                    a[c] = expand(int(random() % (top / 4 + 1)), bits);
                    b[c] = expand(top - int(random() % (top / 2 + 1)), bits);
                } while ((a[c] + b[c]) % 2 != 0);
            }
            const unsigned pattern = unsigned(random());
            for (int k = 0; k < 16; ++k) {
                uint8_t* t = source.at(bx * 4 + (k & 3), by * 4 + (k >> 2));
                // Texels 0 to 2 hold each of the three once at least.
                const int which = k < 3 ? k : int((pattern >> (2 * k)) & 3) % 3;
                for (int c = 0; c < 3; ++c) t[c] = uint8_t(which == 0 ? a[c] : which == 1 ? b[c] : (a[c] + b[c]) / 2);
                t[3] = 255;
            }
        }
    const std::vector<uint8_t> blocks = encode(source, ENCODER_LEAST_SQUARES);
    int threeColourBlack = 0;
    for (size_t b = 0; b < blocks.size(); b += BC1_BLOCK_BYTES) threeColourBlack += usesThreeColourBlack(&blocks[b]);
    EXPECT_EQ(threeColourBlack, 0);
    EXPECT_EQ(rgbPsnr(source, decodeBC1Level(blocks)), INFINITY);
}

// The test photographs: both encoders against libsquish and stb_dxt on the
// same pictures, every figure with exact thirds. The floors guard against
// regressions; the benchmark (varenna-bench compress) shows the full margins.
TEST_F(CompressTest, PhotographsAgainstReferenceEncoders) {
    const char* const photos[] = {"Dune.jpg",      "Garden.jpg",   "LadyBird.jpg",
                                  "RainDrops.jpg", "TwoWings.jpg", "Wood.jpg"};
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    double sums[ENCODER_COUNT] = {}, squishCluster = 0, squishRange = 0, stbHighQuality = 0;
    for (const char* name : photos) {
        SCOPED_TRACE(name);
        Picture source;
        std::string error;
        ASSERT_TRUE(loadPicture(sourcePath(std::string("tests/demo/compress/photos/") + name).c_str(), &source, &error))
            << error;
        double psnr[ENCODER_COUNT];
        for (int e = 0; e < ENCODER_COUNT; ++e) {
            const std::vector<uint8_t> blocks = encode(source, Encoder(e));
            ASSERT_EQ(blocks.size(), BC1_LEVEL_BYTES);
            int threeColourBlack = 0;
            for (size_t b = 0; b < blocks.size(); b += BC1_BLOCK_BYTES)
                threeColourBlack += usesThreeColourBlack(&blocks[b]);
            EXPECT_EQ(threeColourBlack, 0) << encoderNames[e];
            psnr[e] = bc1Psnr(source, blocks, BC1_EXACT);
            sums[e] += psnr[e];
            savePicture(decodeBC1Level(blocks), std::string(name) + "-" + encoderNames[e] + ".png");
        }
        std::vector<uint8_t> blocks;
        encodeWithReference(REFERENCE_SQUISH_CLUSTER, source, threads, &blocks);
        const double cluster = bc1Psnr(source, blocks, BC1_EXACT);
        squishCluster += cluster;
        encodeWithReference(REFERENCE_SQUISH_RANGE, source, threads, &blocks);
        squishRange += bc1Psnr(source, blocks, BC1_EXACT);
        encodeWithReference(REFERENCE_STB_HIGH_QUALITY, source, threads, &blocks);
        const double stb = bc1Psnr(source, blocks, BC1_EXACT);
        stbHighQuality += stb;
        // Not only on the mean: on every photograph.
        EXPECT_GE(psnr[ENCODER_LEAST_SQUARES], cluster - 0.05);
        EXPECT_GE(psnr[ENCODER_PLAIN], stb - 0.1);
    }
    const double n = double(std::size(photos));
    const double leastSquares = sums[ENCODER_LEAST_SQUARES] / n, plain = sums[ENCODER_PLAIN] / n;
    std::printf(
        "mean RGB PSNR over %d photographs, exact thirds: least-squares %.3f dB, plain %.3f dB, squish cluster "
        "%.3f dB, squish range %.3f dB, stb high quality %.3f dB\n",
        int(n), leastSquares, plain, squishCluster / n, squishRange / n, stbHighQuality / n);
    EXPECT_GE(leastSquares, squishCluster / n + 0.2);
    EXPECT_GE(plain, squishRange / n + 0.5);
    EXPECT_GE(plain, stbHighQuality / n);
}

// Made pictures of the kinds where encoders differ most: two colours a
// block (text, flat art, sharp edges) and smooth gradients, which spread a
// block over a level or less. Under exact thirds, the least-squares encoder
// is held to libsquish's cluster fit (at least its figure on two colours,
// within 0.05 dB elsewhere) and the plain encoder to stb_dxt's
// high-quality mode (within 0.1 dB).
struct MadePicture {
    const char* name;
    // The colour of texel (x, y) of a 512 x 512 picture, from a random
    // source seeded the same for every texel of a block.
    void (*texel)(int x, int y, std::mt19937& blockRandom, uint8_t rgb[3]);
    double leastSquaresBelowCluster;  // the most by which it may fall below
};

void twoColours(int x, int y, std::mt19937& blockRandom, uint8_t rgb[3]) {
    uint8_t a[3], b[3];
    for (int c = 0; c < 3; ++c) a[c] = uint8_t(blockRandom() % 256), b[c] = uint8_t(blockRandom() % 256);
    const unsigned pattern = unsigned(blockRandom());
    const bool first = (pattern >> ((y & 3) * 4 + (x & 3))) & 1;
    for (int c = 0; c < 3; ++c) rgb[c] = first ? a[c] : b[c];
}

void greyRamp(int x, int, std::mt19937&, uint8_t rgb[3]) { rgb[0] = rgb[1] = rgb[2] = uint8_t(x / 2); }

void slowGreyRamp(int x, int, std::mt19937&, uint8_t rgb[3]) { rgb[0] = rgb[1] = rgb[2] = uint8_t(100 + x * 40 / 512); }

void colourRamp(int x, int y, std::mt19937&, uint8_t rgb[3]) {
    rgb[0] = uint8_t(x * 255 / 1023), rgb[1] = uint8_t(y * 255 / 1023), rgb[2] = uint8_t((x + y) * 255 / 2046);
}

void diagonalRamp(int x, int y, std::mt19937&, uint8_t rgb[3]) {
    rgb[0] = uint8_t((x + y) * 255 / 2046), rgb[1] = uint8_t(200 - (x + y) * 100 / 2046);
    rgb[2] = uint8_t(60 + (3 * x + y) * 50 / 4092);
}

const MadePicture madePictures[] = {
    {"two colours a block", twoColours, 0},       {"grey ramp, two values a block", greyRamp, 0.05},
    {"slow grey ramp", slowGreyRamp, 0.05},       {"colour ramp", colourRamp, 0.05},
    {"diagonal colour ramp", diagonalRamp, 0.05},
};

TEST_F(CompressTest, MadePicturesAgainstReferenceEncoders) {
    constexpr int SIZE = 512;
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    for (const MadePicture& made : madePictures) {
        SCOPED_TRACE(made.name);
        Picture source(SIZE, SIZE);
        for (int by = 0; by < SIZE / 4; ++by)
            for (int bx = 0; bx < SIZE / 4; ++bx)
                for (int k = 0; k < 16; ++k) {
                    std::mt19937 blockRandom(unsigned(by * SIZE + bx));
                    const int x = bx * 4 + (k & 3), y = by * 4 + (k >> 2);
                    uint8_t* t = source.at(x, y);
                    made.texel(x, y, blockRandom, t);
                    t[3] = 255;
                }
        std::vector<uint8_t> blocks;
        encodeWithReference(REFERENCE_SQUISH_CLUSTER, source, threads, &blocks);
        const double cluster = bc1Psnr(source, blocks, BC1_EXACT);
        encodeWithReference(REFERENCE_STB_HIGH_QUALITY, source, threads, &blocks);
        const double stbHighQuality = bc1Psnr(source, blocks, BC1_EXACT);
        const double leastSquares = bc1Psnr(source, encode(source, ENCODER_LEAST_SQUARES), BC1_EXACT);
        const double plain = bc1Psnr(source, encode(source, ENCODER_PLAIN), BC1_EXACT);
        std::printf("%s: least-squares %.3f dB, squish cluster %.3f dB; plain %.3f dB, stb high quality %.3f dB\n",
                    made.name, leastSquares, cluster, plain, stbHighQuality);
        EXPECT_GE(leastSquares, cluster - made.leastSquaresBelowCluster);
        EXPECT_GE(plain, stbHighQuality - 0.1);
    }
}

}  // namespace

namespace {

// Pictures of any size: the pass makes ceil(w / 4) x ceil(h / 4) blocks, and
// a block over the right or bottom edge repeats the last column and row, so
// that a picture of one exactly representable colour gives that colour in
// all sixteen texels of every block (black padding would not).
TEST_F(CompressTest, AnySizeRepeatsTheEdge) {
    const struct { int width, height; } sizes[] = {{5, 3}, {2, 2}, {1, 9}, {7, 1}, {1023, 777}, {4, 4}};
    const uint8_t colour[3] = {255, 130, 8};  // 31, 32, 1 in 5:6:5
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        Picture source(size.width, size.height);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                uint8_t* t = source.at(x, y);
                t[0] = colour[0], t[1] = colour[1], t[2] = colour[2], t[3] = 255;
            }
        // The last column and row differ, so that repeating them shows.
        for (int y = 0; y < size.height; ++y) source.at(size.width - 1, y)[2] = 0;
        for (int x = 0; x < size.width; ++x) source.at(x, size.height - 1)[0] = 0;
        for (int e = 0; e < ENCODER_COUNT; ++e) {
            const std::vector<uint8_t> blocks = encode(source, Encoder(e));
            const int blocksWide = (size.width + 3) / 4, blocksHigh = (size.height + 3) / 4;
            ASSERT_EQ(blocks.size(), size_t(blocksWide) * blocksHigh * BC1_BLOCK_BYTES) << encoderNames[e];
            int wrong = 0;
            for (int by = 0; by < blocksHigh; ++by)
                for (int bx = 0; bx < blocksWide; ++bx) {
                    uint8_t rgb[16][3];
                    decodeBC1Block(blockAtRow(blocks, blocksWide, bx, by), rgb);
                    for (int k = 0; k < 16; ++k) {
                        const int x = std::min(bx * 4 + (k & 3), size.width - 1);
                        const int y = std::min(by * 4 + (k >> 2), size.height - 1);
                        const uint8_t* expected = source.at(x, y);
                        // The colours of a block here are at most three, each
                        // within a level of the palette.
                        for (int c = 0; c < 3; ++c) wrong += std::abs(int(rgb[k][c]) - int(expected[c])) > 8;
                    }
                }
            EXPECT_EQ(wrong, 0) << encoderNames[e];
            EXPECT_GT(rgbPsnr(source, decodeBC1Level(blocks, size.width, size.height)), 30) << encoderNames[e];
        }
    }
}

}  // namespace

namespace {

// The device's own decode, as varenna-bench --decode device reads it: every
// texel in its place, cropped to a picture that ends inside its edge blocks,
// and within a level of the exact thirds (the device brings them to whole
// numbers its own way).
TEST_F(CompressTest, DeviceDecodeIsTheBlocksInPlace) {
    Picture source(10, 6);
    std::mt19937 random(3);
    for (uint8_t& v : source.rgba) v = uint8_t(random() % 256);
    const std::vector<uint8_t> blocks = encode(source, ENCODER_PLAIN);
    Picture decoded;
    std::string error;
    ASSERT_TRUE(pass->decodeOnDevice(blocks, &decoded, &error)) << error;
    ASSERT_EQ(decoded.width, 10);
    ASSERT_EQ(decoded.height, 6);
    const int blocksWide = 3;
    int far = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            int sixths[16][3];
            decodeBC1BlockInSixths(blockAtRow(blocks, blocksWide, x / 4, y / 4), BC1_EXACT, sixths);
            const int k = (y % 4) * 4 + x % 4;
            for (int c = 0; c < 3; ++c) far += std::abs(6 * decoded.at(x, y)[c] - sixths[k][c]) > 6;
            EXPECT_EQ(decoded.at(x, y)[3], 255);
        }
    EXPECT_EQ(far, 0);
    // Blocks of another size are refused.
    EXPECT_FALSE(pass->decodeOnDevice(std::vector<uint8_t>(8), &decoded, &error));
}

}  // namespace
