// The numeric helpers, unpackImage and convert.
#include "image/image.h"
#include "image/pixel_math.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

namespace {

// The bits are copied with memcpy because reading a uint32_t through a float pointer would break
// the aliasing rules. The NaN cases need this helper: a float literal cannot choose which mantissa
// bits a NaN carries.
float bitsToFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

TEST(PixelMath, HalfFromFloat) {
    // The pairs sit on the edges of the half range. 65504 is the largest finite half, and 65520,
    // midway to the next step of 65536, already becomes infinity. At the small end 2^-24 is the
    // lowest subnormal; its half, 2^-25, still rounds up to 1, while 2^-26 drops to 0. Both zeros
    // and both infinities keep their sign.
    const std::pair<float, uint16_t> cases[] = {
        {1.0f, 0x3C00},           {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},       {65520.0f, 0x7C00},
        {ldexpf(1, -24), 0x0001}, {ldexpf(1, -25), 0x0001},
        {ldexpf(1, -26), 0},      {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},      {0.0f, 0},
        {-0.0f, 0x8000},          {1e30f, 0x7C00},
        {ldexpf(1, -14), 0x0400},  // smallest normal
    };
    for (const auto& c : cases) EXPECT_EQ(halfFromFloat(c.first), c.second) << c.first;

    // NaNs stay NaNs, also when only low mantissa bits are set.
    const uint32_t nans[] = {0x7FC00000, 0x7F800001, 0xFF800100};
    // A half has 10 mantissa bits to a float's 23, so the low 13 are lost. For 0x7F800001 a plain
    // shift would leave an empty mantissa, 0x7C00, which is infinity and no longer a NaN.
    for (uint32_t bits : nans) {
        uint16_t h = halfFromFloat(bitsToFloat(bits));
        // An exponent of all ones together with a nonzero mantissa is what makes a half a NaN. The
        // sign and the exact payload are not checked.
        EXPECT_EQ(h & 0x7C00, 0x7C00) << std::hex << bits;
        EXPECT_NE(h & 0x3FF, 0) << std::hex << bits;
    }
}

TEST(PixelMath, FloatFromHalf) {
    // 0x3FF has a zero exponent and a full mantissa, so it is the largest subnormal: 1023 steps of
    // 2^-24, without the implied leading one.
    EXPECT_EQ(floatFromHalf(0x3FF), 1023.0f * ldexpf(1, -24));
    EXPECT_EQ(floatFromHalf(0x7C00), INFINITY);
    EXPECT_EQ(floatFromHalf(0xFC00), -INFINITY);
    EXPECT_TRUE(isnan(floatFromHalf(0x7E00)));
    EXPECT_EQ(floatFromHalf(0x3C00), 1.0f);
    EXPECT_EQ(floatFromHalf(0x0001), ldexpf(1, -24));
    // The sign bit is tested directly because -0.0f == 0.0f holds, so EXPECT_EQ could not tell the
    // two apart.
    EXPECT_TRUE(signbit(floatFromHalf(0x8000)));
    // Every finite half survives the trip through a float.
    for (uint32_t h = 0; h < 0x10000; h++) {
        // An exponent of all ones means infinity or NaN. Infinities are checked above, and a NaN
        // need not return with the same mantissa bits.
        if ((h & 0x7C00) == 0x7C00) continue;
        EXPECT_EQ(halfFromFloat(floatFromHalf(uint16_t(h))), h) << std::hex << h;
    }
}

TEST(PixelMath, FloatToRGB9E5) {
    struct Case {
        float r, g, b;
        // The word holds red in bits 0-8, green in 9-17, blue in 18-26 and a shared exponent in
        // 27-31; a channel is mantissa x 2^(exponent - 24). In 0x81010100 the exponent is 16 and
        // the mantissas are 256, 128 and 64, each divided by 256: 1, 0.5 and 0.25. In 0xF80001FF
        // both fields are at their maximum, 511 x 128 = 65408, to which 100000 is clamped.
        uint32_t word;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.25f, 0x81010100},
        {3.0f, 0, 0, 0x88000180},
        {100000.0f, 1, 0, 0xF80001FF},
        {0, 0, 0, 0},
        {ldexpf(1, -17), 0, 0, 0},
        // Left open by the format; here negatives and NaN count as 0.
        {-5.0f, 1.0f, 0, 0x80020000},
        {NAN, 1.0f, 0, 0x80020000},
    };
    for (const Case& c : cases) EXPECT_EQ(floatToRGB9E5(c.r, c.g, c.b), c.word) << c.r << " " << c.g << " " << c.b;

    // The largest channel never carries into its neighbour's bits.
    for (float v = 0.001f; v < 60000.0f; v *= 1.01f) {
        uint32_t word = floatToRGB9E5(v, 0, 0);
        EXPECT_EQ((word >> 9) & 0x3FFFF, 0u) << v;
        // A red mantissa of at least 256 has its top bit set, which means the smallest exponent
        // that fits was chosen and no precision was wasted.
        EXPECT_GE(word & 0x1FF, 256u) << v;
    }
}

TEST(PixelMath, RGBEAndClamp) {
    // The fourth byte is an exponent shared by the other three: a channel is byte x 2^(exponent -
    // 136). With 129 the factor is 1/128, so 128 gives 1.0 and 64 gives 0.5.
    const unsigned char pixel[4] = {128, 64, 0, 129};
    float rgb[3];
    rgbeToFloat(pixel, rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 0.5f);
    EXPECT_EQ(rgb[2], 0.0f);
    // An exponent byte of 0 means black, whatever the other three bytes hold.
    const unsigned char black[4] = {200, 100, 50, 0};
    rgbeToFloat(black, rgb);
    EXPECT_EQ(rgb[0], 0.0f);
    EXPECT_EQ(rgb[1], 0.0f);

    EXPECT_EQ(clamp(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(clamp(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(clamp(0.25f, 0.0f, 1.0f), 0.25f);
    // Comparisons with NaN are false, so the result depends on how clamp orders its tests. The
    // lower bound is the required answer.
    EXPECT_EQ(clamp(NAN, 0.0f, 1.0f), 0.0f);
}

// Copies the first count values out of the image's byte buffer, which avoids reading it through a
// pointer of another type. Nothing checks the size: the caller must ask for no more than the image
// holds in its current format.
template <typename T>
std::vector<T> valuesOf(const Image& image, size_t count) {
    std::vector<T> values(count);
    memcpy(values.data(), image.pixels, count * sizeof(T));
    return values;
}

TEST(UnpackImage, PackedFormatsExpand) {
    Image image;
    // White, pure red and pure green. Full 5-bit and 6-bit channels must both reach 255, which a
    // bare shift to the left would miss (31 << 3 is 248).
    const uint16_t rgb565[3] = {0xFFFF, 0xF800, 0x07E0};
    ASSERT_TRUE(image.loadFromMemory(rgb565, FORMAT_RGB565, 3, 1));
    ASSERT_TRUE(image.unpackImage());
    EXPECT_EQ(image.format, FORMAT_RGB8);
    EXPECT_EQ(valuesOf<unsigned char>(image, 9), (std::vector<unsigned char>{255, 255, 255, 255, 0, 0, 0, 255, 0}));

    // The two bytes form the little-endian word 0x4321: alpha 4 on top, then red 3, green 2 and
    // blue 1. A nibble is widened by 17, so 15 would reach 255; here the result is 51, 34, 17 and
    // 68.
    const unsigned char rgba4[2] = {0x21, 0x43};
    ASSERT_TRUE(image.loadFromMemory(rgba4, FORMAT_RGBA4, 1, 1));
    ASSERT_TRUE(image.unpackImage());
    EXPECT_EQ(image.format, FORMAT_RGBA8);
    EXPECT_EQ(valuesOf<unsigned char>(image, 4), (std::vector<unsigned char>{51, 34, 17, 68}));

    // Red lies in the low ten bits and alpha in the top two. The second pixel has full red and
    // alpha 1 of 3, which widens to 65535 / 3 = 0x5555.
    const uint32_t rgb10a2[2] = {0xFFFFFFFF, 0x3FFu | 1u << 30};
    ASSERT_TRUE(image.loadFromMemory(rgb10a2, FORMAT_RGB10A2, 2, 1));
    ASSERT_TRUE(image.unpackImage());
    EXPECT_EQ(image.format, FORMAT_RGBA16);
    EXPECT_EQ(valuesOf<uint16_t>(image, 8), (std::vector<uint16_t>{65535, 65535, 65535, 65535, 65535, 0, 0, 0x5555}));

    const unsigned char rgbe[4] = {128, 64, 0, 129};
    ASSERT_TRUE(image.loadFromMemory(rgbe, FORMAT_RGBE8, 1, 1));
    ASSERT_TRUE(image.unpackImage());
    EXPECT_EQ(image.format, FORMAT_RGB32F);
    EXPECT_EQ(valuesOf<float>(image, 3), (std::vector<float>{1.0f, 0.5f, 0.0f}));

    const unsigned char plain[4] = {1, 2, 3, 4};
    ASSERT_TRUE(image.loadFromMemory(plain, FORMAT_RGBA8, 1, 1));
    // A format that is not packed gives false, and the image must keep its format and bytes.
    EXPECT_FALSE(image.unpackImage());
    EXPECT_EQ(image.format, FORMAT_RGBA8);
    EXPECT_EQ(image.pixels[3], 4);
}

TEST(Convert, ChannelRules) {
    Image image;
    const unsigned char red[4] = {255, 0, 0, 128};
    ASSERT_TRUE(image.loadFromMemory(red, FORMAT_RGBA8, 1, 1));
    ASSERT_TRUE(image.convert(FORMAT_R8));
    // Going to one channel makes a weighted grey: full red gives 77, neither a copy of red (255)
    // nor an even average (85).
    EXPECT_EQ(image.pixels[0], 77);

    const unsigned char grey = 200;
    ASSERT_TRUE(image.loadFromMemory(&grey, FORMAT_R8, 1, 1));
    // One channel is spread over red, green and blue, and the alpha that the source lacks becomes
    // opaque.
    ASSERT_TRUE(image.convert(FORMAT_RGBA8));
    EXPECT_EQ(valuesOf<unsigned char>(image, 4), (std::vector<unsigned char>{200, 200, 200, 255}));

    // Two pixels are needed to show that the source advances by 3 bytes and the result by 4.
    const unsigned char rgb[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(image.loadFromMemory(rgb, FORMAT_RGB8, 2, 1));
    ASSERT_TRUE(image.convert(FORMAT_RGBA8));
    EXPECT_EQ(valuesOf<unsigned char>(image, 8), (std::vector<unsigned char>{1, 2, 3, 255, 4, 5, 6, 255}));

    // 8-bit to half and 16-bit, and float to 8-bit with clamping and rounding.
    const unsigned char rg[2] = {255, 51};
    ASSERT_TRUE(image.loadFromMemory(rg, FORMAT_RG8, 1, 1));
    // Unlike a single channel, two channels are not spread: the missing blue becomes 0 and the
    // missing alpha 1.0, which is 0x3C00 as a half. The value 51 stands for 51 / 255 = 0.2.
    ASSERT_TRUE(image.convert(FORMAT_RGBA16F));
    std::vector<uint16_t> halves = valuesOf<uint16_t>(image, 4);
    EXPECT_EQ(halves[0], 0x3C00);
    EXPECT_EQ(floatFromHalf(halves[1]), floatFromHalf(halfFromFloat(0.2f)));
    EXPECT_EQ(halves[2], 0);
    EXPECT_EQ(halves[3], 0x3C00);
    // This converts the halves just made, not the original bytes. Straight from 8 bits, 51 would
    // give 51 x 257 = 13107, so the expected 13104 includes the half's rounding.
    ASSERT_TRUE(image.convert(FORMAT_RGBA16));
    // 0.2 went through a half: 0.19995 x 65535 rounds to 13104.
    EXPECT_EQ(valuesOf<uint16_t>(image, 4), (std::vector<uint16_t>{65535, 13104, 0, 65535}));

    // One value below the range, one inside and one above it. 0.5 x 255 = 127.5 rounds up to 128.
    const float floats[3] = {-0.5f, 0.5f, 7.0f};
    ASSERT_TRUE(image.loadFromMemory(floats, FORMAT_RGB32F, 1, 1));
    ASSERT_TRUE(image.convert(FORMAT_RGB8));
    EXPECT_EQ(valuesOf<unsigned char>(image, 3), (std::vector<unsigned char>{0, 128, 255}));

    const float shared[3] = {1.0f, 0.5f, 0.25f};
    ASSERT_TRUE(image.loadFromMemory(shared, FORMAT_RGB32F, 1, 1));
    ASSERT_TRUE(image.convert(FORMAT_RGB9E5));
    // The same word that the FloatToRGB9E5 test expects for these three values.
    EXPECT_EQ(valuesOf<uint32_t>(image, 1)[0], 0x81010100u);

    const unsigned char rgbe[4] = {128, 64, 0, 129};
    ASSERT_TRUE(image.loadFromMemory(rgbe, FORMAT_RGBE8, 1, 1));
    // RGBE8 can be converted straight to RGBA32F, although the RGBE8 to RGB32F pair is refused in
    // the next test; unpackImage does that one.
    ASSERT_TRUE(image.convert(FORMAT_RGBA32F));
    EXPECT_EQ(valuesOf<float>(image, 4), (std::vector<float>{1.0f, 0.5f, 0.0f, 1.0f}));
}

TEST(Convert, UnsupportedPairsLeaveTheImageAlone) {
    struct Case {
        FORMAT from, to;
    };
    // The refused pairs cover packed sources, integer formats and block-compressed or RGBE
    // targets. RGB565 to itself is among them, so equal formats alone do not make convert succeed.
    const Case cases[] = {
        {FORMAT_RGBE8, FORMAT_RGB32F},  {FORMAT_RGB565, FORMAT_RGB8}, {FORMAT_RGB565, FORMAT_RGB565},
        {FORMAT_RGBA8, FORMAT_RGBA16I}, {FORMAT_RGBA8, FORMAT_DXT1},  {FORMAT_RGB9E5, FORMAT_RGB32F},
        {FORMAT_R16UI, FORMAT_R8},      {FORMAT_RGBA8, FORMAT_RGBE8},
    };
    const unsigned char bytes[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    for (const Case& c : cases) {
        Image image;
        ASSERT_TRUE(image.loadFromMemory(bytes, c.from, 1, 1)) << c.from;
        // Keeping the address shows that a refusal neither replaces the buffer nor alters the
        // format that describes it.
        unsigned char* before = image.pixels;
        EXPECT_FALSE(image.convert(c.to)) << c.from << " to " << c.to;
        EXPECT_EQ(image.format, c.from);
        EXPECT_EQ(image.pixels, before);
        EXPECT_EQ(image.pixels[0], 9);
    }
    Image same;
    ASSERT_TRUE(same.loadFromMemory(bytes, FORMAT_RGBA8, 1, 1));
    unsigned char* before = same.pixels;
    // For RGBA8 to itself there is nothing to do: the call reports success and keeps the same
    // buffer.
    EXPECT_TRUE(same.convert(FORMAT_RGBA8));
    EXPECT_EQ(same.pixels, before);
}

TEST(Convert, EveryLevelAndFaceOfACubeChain) {
    Image cube;
    cube.format = FORMAT_R8;
    cube.width = cube.height = 64;
    // A depth of 0 marks a cube map, so the sizes below count six faces per level.
    cube.depth = 0;
    cube.mipCount = 7;
    // A 64-pixel face has 4096 + 1024 + 256 + 64 + 16 + 4 + 1 = 5461 pixels over its 7 levels.
    size_t count = cube.getPixelCount(7);
    ASSERT_EQ(count, 6u * 5461u);
    cube.pixels = (unsigned char*)malloc(count);
    // The pattern stays below 200, so no grey value can be mistaken for the alpha of 255, and its
    // period does not line up with the power-of-two level sizes.
    for (size_t i = 0; i < count; i++) cube.pixels[i] = (unsigned char)(i % 200);
    ASSERT_TRUE(cube.convert(FORMAT_RGBA8));
    ASSERT_EQ(cube.getMipChainSize(0, 7), count * 4);
    size_t last = count - 1;
    // The last of the 32766 pixels is reached only if the conversion covers all levels and faces,
    // not just the first level or one face. Its value is 32765 % 200 = 165.
    EXPECT_EQ(cube.pixels[4 * last], last % 200);
    EXPECT_EQ(cube.pixels[4 * last + 3], 255);
    // Level 6, face 5 is the last pixel of the block.
    EXPECT_EQ(cube.getPixels(6) + 5 * 4, cube.pixels + 4 * last);
}

}  // namespace
