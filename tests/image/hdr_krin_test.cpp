// The Radiance HDR and KRIN readers.
#include "image/image.h"
#include "tests/image/fixtures.h"
#include "tests/image/refused_files.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

using Pixels = std::vector<unsigned char>;

// Writes the file into the scratch folder and loads it from there; a name used again replaces the
// earlier file. EXPECT_TRUE is used because the ASSERT macros cannot return from a function with a
// result.
bool load(Image& image, const std::string& name, const Bytes& file) {
    std::string path = scratchPath(name);
    EXPECT_TRUE(writeFile(path, file));
    return image.loadImage(path.c_str());
}

TEST(HDRReader, FlatPixelsStartRightAfterTheResolutionLine) {
    Bytes file = hdrHeader("-Y 512 +X 768\n");
    size_t pixelsStart = file.size();
    // The values run from 3 to 253, so no row can begin with the 2 2 that marks run-length data,
    // although 768 is a width that format allows. The period of 251 is no multiple of 4, so a
    // start that is off by a few bytes fails the comparison.
    for (size_t i = 0; i < size_t(768) * 512 * 4; i++) file.u8(unsigned(i % 251 + 3));
    Image image;
    ASSERT_TRUE(load(image, "flat.hdr", file)) << imageLastError();
    EXPECT_EQ(image.width, 768);
    EXPECT_EQ(image.height, 512);
    EXPECT_EQ(image.depth, 1);
    EXPECT_EQ(image.mipCount, 1);
    EXPECT_EQ(image.format, FORMAT_RGBE8);
    EXPECT_EQ(memcmp(image.pixels, file.data.data() + pixelsStart, size_t(768) * 512 * 4), 0);
}

TEST(HDRReader, RunLengthRowsFillEachChannelInTurn) {
    Bytes file = hdrHeader("-Y 2 +X 8\n");
    for (int row = 0; row < 2; row++) {
        // Row marker: 2, 2, then the width 8 as high and low byte. The four channels follow one
        // after the other, each filling all 8 columns.
        file.u8(2).u8(2).u8(0).u8(8);
        file.u8(0x85).u8(0x40).u8(3).u8(1).u8(2).u8(unsigned(3 + row));  // R: five 0x40, then 1 2 3
        file.u8(0x88).u8(0x11);                                          // G: all 0x11
        file.u8(8);                                                      // B: literal 0..7
        for (int x = 0; x < 8; x++) file.u8(unsigned(x));
        file.u8(0x84).u8(128).u8(0x84).u8(129);  // E
    }
    Image image;
    ASSERT_TRUE(load(image, "rle.hdr", file)) << imageLastError();
    ASSERT_EQ(image.width, 8);
    const unsigned char red[8] = {0x40, 0x40, 0x40, 0x40, 0x40, 1, 2, 3};
    // In memory the channels are interleaved, so column x of the row collects one byte from each
    // of the four channel sections.
    for (int x = 0; x < 8; x++) {
        const unsigned char* p = image.pixels + 4 * x;
        EXPECT_EQ(p[0], red[x]) << x;
        EXPECT_EQ(p[1], 0x11);
        EXPECT_EQ(p[2], x);
        EXPECT_EQ(p[3], x < 4 ? 128 : 129);
    }
    // Row 1 starts at byte 8 x 4 = 32. Its last red value is 3 + row = 4, where row 0 has 3, so a
    // reader that repeated row 0 would fail here.
    EXPECT_EQ(image.pixels[32 + 4 * 7], 4);  // row 1 ends with its own literal
}

TEST(HDRReader, NarrowImagesAreFlatEvenWhenTheyStartWithTwoTwo) {
    Bytes file = hdrHeader("-Y 1 +X 4\n");
    // These bytes look like a run-length marker for width 4, but that form starts at width 8. They
    // are therefore the first pixel, and the 12 zeros are the other three.
    file.u8(2).u8(2).u8(0).u8(4).zeros(12);
    Image image;
    ASSERT_TRUE(load(image, "narrow.hdr", file)) << imageLastError();
    EXPECT_EQ(image.pixels[0], 2);
    EXPECT_EQ(image.pixels[3], 4);
}

// Only the line after the header's empty line gives the size: comments and
// variables before it may hold any text, "-Y" and "+X" included.
TEST(HDRReader, ResolutionComesFromTheLineAfterTheHeader) {
    Bytes file;
    file.text("#?RADIANCE\n").text("# made with -Y 1 +X 1 by a tool\n").text("FORMAT=32-bit_rle_rgbe\n");
    file.text("EXPOSURE=1.0\n").text("\n").text("-Y 2 +X 3\n");
    // The bytes count from 10 to 33, so checking the first and the last pins both the start and
    // the length of the pixel data.
    for (int i = 0; i < 2 * 3 * 4; i++) file.u8(unsigned(i + 10));
    Image image;
    ASSERT_TRUE(load(image, "comment.hdr", file)) << imageLastError();
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels[0], 10);
    EXPECT_EQ(image.pixels[23], 33);
}

TEST(HDRReader, RefusesBadFiles) {
    Bytes farLine;
    farLine.text("#?RADIANCE\n").text("# ");
    // With the 11 bytes of the first line and the 2 that open the comment, this makes 263, so the
    // resolution line starts at offset 265. The file is otherwise complete, with one 4-byte pixel
    // at its end.
    for (int i = 0; i < 250; i++) farLine.text("x");
    farLine.text("\n\n-Y 1 +X 1\n").zeros(4);

    // Builds a one-row picture 8 pixels wide with its row marker; rowData is what follows,
    // beginning with the codes for red. For example 0x89 asks for a run of 9 in a row of 8, and
    // {0x88, 1, 0x88} fills red but ends before green's value.
    auto rle = [](std::initializer_list<unsigned> rowData) {
        Bytes b = hdrHeader("-Y 1 +X 8\n");
        b.u8(2).u8(2).u8(0).u8(8);
        for (unsigned v : rowData) b.u8(v);
        return b;
    };
    // The flat case needs 2 x 2 x 4 = 16 bytes and gets 15, one short of loading.
    const BadFile cases[] = {
        {"height with a plus sign", hdrHeader("+Y 2 +X 2\n").zeros(16)},
        {"no empty line before the resolution line", Bytes().text("#?RADIANCE\n-Y 2 +X 2\n").zeros(16)},
        {"resolution only inside a comment", Bytes().text("#?RADIANCE\n# -Y 1 +X 1\n\n").zeros(16)},
        {"width before height", hdrHeader("+X 2 -Y 2\n").zeros(16)},
        {"resolution line past byte 255", farLine},
        {"no width", hdrHeader("-Y 2\n").zeros(16)},
        {"negative width", hdrHeader("-Y 2 +X -2\n").zeros(16)},
        {"size beyond int", hdrHeader("-Y 99999999999 +X 2\n").zeros(16)},
        {"flat pixels cut short", hdrHeader("-Y 2 +X 2\n").zeros(15)},
        {"run-length count 0", rle({0, 1})},
        {"run past the end of the row", rle({0x89, 1})},
        {"literal past the end of the row", rle({9, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"run-length data ends early", rle({0x88, 1, 0x88})},
        {"32767 x 32767 from a few bytes", hdrHeader("-Y 32767 +X 32767\n").u8(2).u8(2).u8(0x7F).u8(0xFF)},
    };
    expectRefused("bad.hdr", cases);
}

TEST(KRINReader, PlainFormatsAndTheNameTable) {
    // The name is in lower case on purpose of the check below: it must still be found as
    // FORMAT_RGBA8.
    Bytes file = krinHeader(1, "rgba8", 2, 1, 1, 1);
    file.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(7).u8(8);
    Image image;
    ASSERT_TRUE(load(image, "plain.krin", file)) << imageLastError();
    EXPECT_EQ(image.format, FORMAT_RGBA8);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.extraSize, 0);
    EXPECT_EQ(image.extraData, nullptr);
    EXPECT_EQ(Pixels(image.pixels, image.pixels + 8), (Pixels{1, 2, 3, 4, 5, 6, 7, 8}));

    // Version 0, a cube map with two levels of R16F: read in one piece.
    file = krinHeader(0, "R16F", 2, 2, 0, 2);
    // Six faces, each with 4 + 1 pixels of 2 bytes, give 60 bytes, and each byte holds its own
    // offset. Level 0 of all faces takes 6 x 4 x 2 = 48, which is why level 1 must begin with the
    // value 48.
    for (int i = 0; i < 6 * (4 + 1) * 2; i++) file.u8(unsigned(i));
    ASSERT_TRUE(load(image, "cube.krin", file)) << imageLastError();
    EXPECT_EQ(image.depth, 0);
    EXPECT_EQ(image.mipCount, 2);
    EXPECT_EQ(image.getPixels(1)[0], 48);

    // An unknown name loads as FORMAT_NONE with no payload.
    file = krinHeader(1, "BOGUS", 4, 4, 1, 1);
    // The load succeeds, so a caller has to look at the format before it touches pixels, as the
    // fuzz target does.
    ASSERT_TRUE(load(image, "unknown.krin", file)) << imageLastError();
    EXPECT_EQ(image.format, FORMAT_NONE);
    EXPECT_EQ(image.width, 4);
}

TEST(KRINReader, VersionTwoCarriesExtraData) {
    Bytes file = krinHeader(2, "R8", 2, 2, 1, 1, 5);
    // Four pixel bytes for 2 x 2 of R8, directly followed by the 5 bytes of extra data that the
    // header announces.
    file.u8(9).u8(8).u8(7).u8(6).text("extra");
    Image image;
    ASSERT_TRUE(load(image, "extra.krin", file)) << imageLastError();
    EXPECT_EQ(image.pixels[3], 6);
    ASSERT_EQ(image.extraSize, 5);
    ASSERT_NE(image.extraData, nullptr);
    EXPECT_EQ(memcmp(image.extraData, "extra", 5), 0);
}

TEST(KRINReader, DXT1PlanesGoToTheirBlockBytes) {
    // 8x8, one level: 4 first colours, 4 second colours, 4 index words.
    Bytes file = krinHeader(2, "DXT1", 8, 8, 1, 1);
    // The top digit names the plane and the low digit the block, so a value that lands in the
    // wrong place shows where it came from.
    for (int j = 0; j < 4; j++) file.u16(0x1000u + unsigned(j));
    for (int j = 0; j < 4; j++) file.u16(0x2000u + unsigned(j));
    for (int j = 0; j < 4; j++) file.u32(0x30000000u + uint32_t(j));
    ASSERT_EQ(file.size(), 40u + 32u);
    Image image;
    ASSERT_TRUE(load(image, "dxt1.krin", file)) << imageLastError();
    for (int j = 0; j < 4; j++) {
        // A DXT1 block in memory is 8 bytes: first colour, second colour, then the index word.
        // Block j must gather entry j of each of the three planes.
        const unsigned char* block = image.pixels + 8 * j;
        EXPECT_EQ(block[0] | block[1] << 8, 0x1000 + j);
        EXPECT_EQ(block[2] | block[3] << 8, 0x2000 + j);
        // The top byte is widened to unsigned before its shift by 24, which keeps it out of the
        // sign bit of int.
        EXPECT_EQ(uint32_t(block[4] | block[5] << 8 | block[6] << 16) | uint32_t(block[7]) << 24, 0x30000000u + j);
    }
}

// Builds the KRIN payload of an image's blocks by the plane layout, from the
// interleaved blocks in memory: the colour planes level by level, then the
// single-channel planes level by level (ATI2N: each group, then the same
// group of channel 2).
Bytes planeLayout(const Image& image) {
    Bytes payload;
    // For these formats the value is the size of a whole 4 x 4 block, which the block count in
    // plane depends on.
    size_t blockSize = size_t(getBytesPerPixel(image.format));
    // Appends the same piece of each block of one level: size bytes from the given offset within
    // the block.
    auto plane = [&](int level, size_t offset, size_t size) {
        size_t blocks = image.getMipChainSize(level, 1) / blockSize;
        for (size_t j = 0; j < blocks; j++) payload.raw(image.getPixels(level) + j * blockSize + offset, size);
    };
    if (image.format == FORMAT_DXT1 || image.format == FORMAT_DXT5) {
        // In a DXT5 block the 8 alpha bytes come first, so its colour half starts at byte 8.
        size_t base = image.format == FORMAT_DXT5 ? 8 : 0;
        for (int level = 0; level < image.mipCount; level++) {
            plane(level, base + 0, 2);
            plane(level, base + 2, 2);
            plane(level, base + 4, 4);
        }
    }
    if (image.format != FORMAT_DXT1) {
        size_t channels = image.format == FORMAT_ATI2N ? 2 : 1;
        for (int level = 0; level < image.mipCount; level++) {
            // Each 8-byte channel block splits into two end values of one byte and 6 bytes of
            // indices. ATI2N holds two such blocks, so c = 1 reads from byte 8 on.
            for (size_t c = 0; c < channels; c++) plane(level, 8 * c + 0, 1);
            for (size_t c = 0; c < channels; c++) plane(level, 8 * c + 1, 1);
            for (size_t c = 0; c < channels; c++) plane(level, 8 * c + 2, 6);
        }
    }
    return payload;
}

TEST(KRINReader, BlockPlanesOfEveryLevelRebuildInterleavedBlocks) {
    const FORMAT formats[] = {FORMAT_DXT1, FORMAT_DXT5, FORMAT_ATI1N, FORMAT_ATI2N};
    for (FORMAT format : formats) {
        Image expected;
        expected.format = format;
        expected.width = 16;
        expected.height = 8;
        expected.depth = 1;
        // The levels are 16 x 8, 8 x 4 and 4 x 2, which take 8 + 2 + 1 = 11 blocks; the last is
        // lower than a block but still fills one.
        expected.mipCount = 3;
        size_t size = expected.getMipChainSize(0, 3);
        expected.pixels = (unsigned char*)malloc(size);
        for (size_t i = 0; i < size; i++) expected.pixels[i] = (unsigned char)(i * 37 + i / 7);

        Bytes file = krinHeader(1, getFormatName(format), 16, 8, 1, 3);
        file.append(planeLayout(expected));
        // The planes only reorder the blocks, so the payload must be as long as the image behind
        // the 32-byte header. This catches a mistake in planeLayout before the reader is tested.
        ASSERT_EQ(file.size(), 32 + size) << format;
        Image image;
        ASSERT_TRUE(load(image, "planes.krin", file)) << format << ": " << imageLastError();
        EXPECT_EQ(image.format, format);
        EXPECT_EQ(memcmp(image.pixels, expected.pixels, size), 0) << format;
    }
}

TEST(KRINReader, RefusesBadFiles) {
    // A complete 1 x 1 file, so that the changed first letter is the only reason to refuse it.
    Bytes badMagic = krinHeader(1, "R8", 1, 1, 1, 1).u8(0);
    badMagic.data[0] = 'X';
    // Several cases carry a full payload so that length is not what refuses them: the DXT1 cube
    // map has its 6 x 8 = 48 bytes and DXT3 its one 16-byte block. The cut ones fall just short,
    // such as 63 of 64 bytes for DXT5. In the case that passes 2^64, adding 32 to 2^64 - 16 in 64
    // bits would wrap to 16, which the 64 bytes present would seem to cover.
    const BadFile cases[] = {
        {"version 3", krinHeader(3, "R8", 1, 1, 1, 1).u8(0)},
        {"bad magic", badMagic},
        {"payload cut short", krinHeader(1, "RGBA8", 2, 2, 1, 1).zeros(15)},
        {"extra data cut short", krinHeader(2, "R8", 1, 1, 1, 1, 10).zeros(5)},
        {"plane data cut short", krinHeader(1, "DXT5", 8, 8, 1, 1).zeros(63)},
        {"DXT3 has no plane layout", krinHeader(1, "DXT3", 4, 4, 1, 1).zeros(16)},
        {"compressed cube map", krinHeader(1, "DXT1", 4, 4, 0, 1).zeros(48)},
        {"zero height", krinHeader(1, "R8", 4, 0, 1, 1).zeros(4)},
        {"zero mip count", krinHeader(1, "R8", 4, 4, 1, 0).zeros(16)},
        {"huge size from a tiny file", krinHeader(1, "RGBA32F", 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 1).zeros(16)},
        // 1920765704 x 1920769830 x 5 bytes is 2^64 - 16: with the extra data the sum passes 2^64.
        {"payload and extra data summing past 2^64", krinHeader(2, "R8", 1920765704, 1920769830, 5, 1, 32).zeros(64)},
        {"header cut short", Bytes().text("KRIN").u32(1)},
    };
    expectRefused("bad.krin", cases);
}

}  // namespace
