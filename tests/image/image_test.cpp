// The Image container's layout arithmetic and the format tables.
#include "image/image.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// Fills in the layout fields and leaves image.pixels alone, so the size arithmetic can be tested
// without allocating a picture. The returned pointer lets a call be chained onto it in one
// expression. A depth of 0 marks a cube map, whose sizes count six faces; a flat picture has depth
// 1.
Image* shaped(Image& image, FORMAT format, int width, int height, int depth, int mipCount) {
    image.format = format;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.mipCount = mipCount;
    return &image;
}

// One call of getMipChainSize and its expected sum. With firstLevel 0 the sum over n levels is
// also the byte offset of level n: 8 levels of 256x256 RGBA8 take 349520 bytes, where the 1x1
// level starts, and its 4 bytes make 349524.
struct ChainCase {
    const char* what;
    FORMAT format;
    int width, height, depth;
    int firstLevel, levelCount;
    size_t bytes;
};

TEST(ImageLayout, MipChainSizes) {
    // The cube rows multiply by six faces: 64x64 down to 1x1 is 4096 + 1024 + 256 + 64 + 16 + 4 +
    // 1 = 5461 pixels a face, at 3 bytes each. Level 2 starts after (4096 + 1024) * 3 * 6 = 92160
    // bytes. A volume halves its depth too, but no side falls below 1.
    const ChainCase cases[] = {
        {"256x256 RGBA8, 9 levels", FORMAT_RGBA8, 256, 256, 1, 0, 9, 349524},
        {"offset of level 8 (1x1)", FORMAT_RGBA8, 256, 256, 1, 0, 8, 349520},
        {"1024x1024 DXT1 level: 256x256 blocks of 8 bytes", FORMAT_DXT1, 1024, 1024, 1, 0, 1, 524288},
        {"1x1 DXT1 still one block", FORMAT_DXT1, 1, 1, 1, 0, 1, 8},
        {"5x5 DXT5: 4 blocks", FORMAT_DXT5, 5, 5, 1, 0, 1, 64},
        {"64x64 RGB8 cube, 7 levels", FORMAT_RGB8, 64, 64, 0, 0, 7, 6 * 5461 * 3},
        {"cube level 2, all faces", FORMAT_RGB8, 64, 64, 0, 2, 1, 6 * 768},
        {"cube offset of level 2", FORMAT_RGB8, 64, 64, 0, 0, 2, 92160},
        {"8x2: 10 levels sum only 8x2, 4x1, 2x1, 1x1", FORMAT_R8, 8, 2, 1, 0, 10, 16 + 4 + 2 + 1},
        {"volume 16x16x4 level 1 is 8x8x2", FORMAT_R8, 16, 16, 4, 1, 1, 128},
        {"volume level 2 is 4x4x1", FORMAT_R8, 16, 16, 4, 2, 1, 16},
        {"volume level 3 is 2x2x1", FORMAT_R8, 16, 16, 4, 3, 1, 4},
        {"zero levels", FORMAT_RGBA8, 16, 16, 1, 0, 0, 0},
    };
    for (const ChainCase& c : cases) {
        Image image;
        // mipCount stays 1 although cases ask for up to 10 levels: the size follows the arguments
        // and is not cut at the image's own count.
        shaped(image, c.format, c.width, c.height, c.depth, 1);
        EXPECT_EQ(image.getMipChainSize(c.firstLevel, c.levelCount), c.bytes) << c.what;
    }
}

TEST(ImageLayout, ChainSizeInAnotherFormat) {
    Image image;
    shaped(image, FORMAT_RGB8, 4, 4, 1, 1);
    // The third argument replaces the image's own format while its sides still count, so 4x4 gives
    // 16 pixels of 16 bytes, or a single 8-byte DXT1 block.
    EXPECT_EQ(image.getMipChainSize(0, 1, FORMAT_RGBA32F), 4u * 4u * 16u);
    EXPECT_EQ(image.getMipChainSize(0, 1, FORMAT_DXT1), 8u);
}

TEST(ImageLayout, PixelCounts) {
    Image image;
    EXPECT_EQ(shaped(image, FORMAT_RGB8, 64, 64, 0, 7)->getPixelCount(7), 6u * 5461u);
    EXPECT_EQ(shaped(image, FORMAT_RGBA8, 8, 2, 1, 4)->getPixelCount(10), 23u);
    // Pixels are counted, not blocks: a 4x4 DXT1 picture is one block but 16 pixels.
    EXPECT_EQ(shaped(image, FORMAT_DXT1, 4, 4, 1, 1)->getPixelCount(1), 16u);
    EXPECT_EQ(image.getPixelCount(0), 0u);
}

TEST(ImageLayout, GetPixelsPointsAtLevelsAndStopsAtMipCount) {
    Image image;
    ASSERT_NE(image.create(FORMAT_RGBA8, 256, 256), nullptr);
    EXPECT_EQ(image.getPixels(0), image.pixels);
    // create was given no level count and made one level, so level 1 is already out of range.
    EXPECT_EQ(image.getPixels(1), nullptr);
    image.mipCount = 9;  // pretend the block holds the chain
    // The offset is the size of levels 0 to 7. Just the address is compared; nothing is read
    // through it.
    EXPECT_EQ(image.getPixels(8), image.pixels + 349520);
    EXPECT_EQ(image.getPixels(9), nullptr);
    EXPECT_EQ(image.getPixels(-1), nullptr);
    // Back to the count that matches the allocated block before the image is destroyed.
    image.mipCount = 1;
}

TEST(ImageLifecycle, CreateLoadFromMemoryAndFree) {
    Image image;
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.format, FORMAT_NONE);

    const unsigned char source[2 * 3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    ASSERT_TRUE(image.loadFromMemory(source, FORMAT_RGB8, 2, 3));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.depth, 1);
    EXPECT_EQ(image.mipCount, 1);
    EXPECT_EQ(memcmp(image.pixels, source, sizeof(source)), 0);

    // Loading again replaces the block (no leak under the sanitizer).
    ASSERT_TRUE(image.loadFromMemory(source, FORMAT_R8, 4, 4));
    // The second load needs 4 * 4 * 1 = 16 of the 18 source bytes.
    EXPECT_EQ(image.format, FORMAT_R8);

    image.free();
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.extraData, nullptr);
    EXPECT_EQ(image.width, 4);  // free keeps the other fields
}

TEST(ImageLifecycle, CreateRejectsWhatNoImageCanHold) {
    Image image;
    // Refused in turn: a zero side, a negative side, a depth format (0 bytes per pixel in the
    // format table) and a bare number cast to FORMAT.
    EXPECT_EQ(image.create(FORMAT_RGBA8, 0, 4), nullptr);
    EXPECT_EQ(image.create(FORMAT_RGBA8, -3, 4), nullptr);
    EXPECT_EQ(image.create(FORMAT_D24S8, 4, 4), nullptr);
    EXPECT_EQ(image.create(FORMAT(99), 4, 4), nullptr);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_STRNE(imageLastError(), "");
}

TEST(FormatTable, RowsMatchTheFormatList) {
    // bytes is the size of a pixel, or of a 4x4 block for the compressed formats (DXT1 8, DXT5
    // 16), and 0 for the depth formats. A dxgi of 0 is DXGI's unknown format, as for RGB8. A null
    // name means the name table has no entry.
    struct Row {
        FORMAT format;
        int bytes, channels, dxgi;
        const char* name;
    };
    const Row rows[] = {
        {FORMAT_NONE, 0, 0, 0, "NONE"},      {FORMAT_R8, 1, 1, 61, "R8"},           {FORMAT_RGB8, 3, 3, 0, "RGB8"},
        {FORMAT_RGBA8, 4, 4, 28, "RGBA8"},   {FORMAT_RGBA16, 8, 4, 11, "RGBA16"},   {FORMAT_RGB16F, 6, 3, 0, "RGB16F"},
        {FORMAT_RGB32F, 12, 3, 6, "RGB32F"}, {FORMAT_RGBA32F, 16, 4, 2, "RGBA32F"}, {FORMAT_R16I, 2, 1, 59, nullptr},
        {FORMAT_RGB32I, 12, 3, 8, nullptr},  {FORMAT_RG32UI, 8, 2, 17, nullptr},    {FORMAT_RGBE8, 4, 3, 0, "RGBE8"},
        {FORMAT_RGB9E5, 4, 3, 67, nullptr},  {FORMAT_RG11B10F, 4, 3, 26, nullptr},  {FORMAT_RGB565, 2, 3, 85, "RGB565"},
        {FORMAT_RGBA4, 2, 4, 0, "RGBA4"},    {FORMAT_RGB10A2, 4, 4, 24, "RGB10A2"}, {FORMAT_D16, 0, 1, 55, nullptr},
        {FORMAT_D24S8, 0, 2, 45, nullptr},   {FORMAT_D32F, 0, 1, 40, nullptr},      {FORMAT_DXT1, 8, 3, 71, "DXT1"},
        {FORMAT_DXT3, 16, 4, 74, "DXT3"},    {FORMAT_DXT5, 16, 4, 77, "DXT5"},      {FORMAT_ATI1N, 8, 1, 80, "ATI1N"},
        {FORMAT_ATI2N, 16, 2, 83, "ATI2N"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(getBytesPerPixel(row.format), row.bytes) << row.format;
        EXPECT_EQ(Image::getChannelCount(row.format), row.channels) << row.format;
        EXPECT_EQ(getDXGIFormat(row.format), row.dxgi) << row.format;
        if (row.name) {
            EXPECT_STREQ(getFormatName(row.format), row.name);
        } else {
            EXPECT_EQ(getFormatName(row.format), nullptr) << row.format;
        }
    }
    // The lookups take plain integers, so a number before the first format can reach them; it must
    // give 0 and not index the table.
    EXPECT_EQ(getBytesPerPixel(-1), 0);
    EXPECT_EQ(getChannelCount(48), 0);
}

TEST(FormatTable, NameTableHas26RowsAndIgnoresCase) {
    int named = 0;
    for (int format = 0; format < FORMAT_COUNT; format++) {
        const char* name = getFormatName(format);
        if (!name) continue;
        named++;
        // The round trip also shows that names are unique: if two formats shared one, the lookup
        // could return just one of them and the other would fail here.
        EXPECT_EQ(getFormatFromName(name), format) << name;
    }
    EXPECT_EQ(named, 26);
    EXPECT_EQ(getFormatFromName("rgba8"), FORMAT_RGBA8);
    EXPECT_EQ(getFormatFromName("Ati2N"), FORMAT_ATI2N);
    // An unknown or empty name gives FORMAT_NONE, the format whose own name is "NONE", so the
    // result alone does not tell a bad name from that one.
    EXPECT_EQ(getFormatFromName("RGBA9"), FORMAT_NONE);
    EXPECT_EQ(getFormatFromName(""), FORMAT_NONE);
}

}  // namespace
