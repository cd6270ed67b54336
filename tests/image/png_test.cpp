// PNG files: what each kind of file reads as (the files are built here, by a
// small writer of our own on zlib, so the reader is checked against an
// encoder other than the one it ships with), the writer's files read back
// by the reader and by ImageMagick, and the files and sizes that are refused.

#include "image/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Most significant byte first, the order PNG uses for its numbers: 70000 (0x00011170) is stored as
// 00 01 11 70.
void putBE32(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((unsigned char)(value >> shift));
}

// A PNG chunk is length, type, data and checksum. The length counts the data alone, while the CRC
// covers type and data, which is why start is taken after the length has been written. Four
// characters of type are copied, so the terminator of a literal such as "IHDR" stays out of the
// file.
void putChunk(std::vector<unsigned char>& out, const char type[4], const std::vector<unsigned char>& data) {
    putBE32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBE32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// The description encode turns into a file. colourType is PNG's own code: 0 grey, 2 colour, 3
// palette, 4 grey with alpha, 6 colour with alpha. An empty palette or transparency leaves its
// chunk out. rows must hold height rows of equal length, or be empty for a file that announces a
// size without its pixels.
struct PngFile {
    uint32_t width, height;
    int bitDepth, colourType;
    std::vector<unsigned char> rows;  // packed rows, without filter bytes
    std::vector<unsigned char> palette, transparency;
};

std::vector<unsigned char> encode(const PngFile& png) {
    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    putBE32(header, png.width);
    putBE32(header, png.height);
    // The three zeros are the compression method, the filter method and no interlacing.
    header.insert(header.end(), {(unsigned char)png.bitDepth, (unsigned char)png.colourType, 0, 0, 0});
    putChunk(file, "IHDR", header);
    // PNG requires the palette before the transparency and both before the image data, so the
    // order of these calls matters.
    if (!png.palette.empty()) putChunk(file, "PLTE", png.palette);
    if (!png.transparency.empty()) putChunk(file, "tRNS", png.transparency);
    // The row length is derived from the data, not from width and bit depth. Empty rows give 0,
    // and the loop below then writes nothing but filter bytes.
    size_t rowBytes = png.height ? png.rows.size() / png.height : 0;
    std::vector<unsigned char> raw;
    for (uint32_t y = 0; y < png.height; y++) {
        // Each row starts with its filter type; 0 means the bytes are stored unfiltered.
        raw.push_back(0);
        raw.insert(raw.end(), png.rows.begin() + long(y * rowBytes), png.rows.begin() + long((y + 1) * rowBytes));
    }
    // compressBound gives the worst case, which sizes the buffer. compress2 then overwrites
    // packedSize with the length really used, and the resize drops the unused tail so that it does
    // not end up in the IDAT chunk.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    EXPECT_EQ(compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6), Z_OK);
    packed.resize(packedSize);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    return file;
}

std::string writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::string path = testing::TempDir() + name;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
}

// A file that cannot be opened reads as an empty vector, which then fails the caller's comparison.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Level 0 alone, in the image's own format. The image must hold pixels.
std::vector<unsigned char> bytesOf(const Image& image) {
    return std::vector<unsigned char>(image.pixels, image.pixels + image.getMipChainSize(0, 1));
}

// 16-bit samples as the reader gives them: host byte order.
std::vector<unsigned char> words(std::initializer_list<uint16_t> values) {
    std::vector<unsigned char> bytes(values.size() * 2);
    // Copying the memory keeps the host's order: 0x1234 becomes 34 12 on a little-endian machine,
    // though the PNG file stores 12 34.
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

}  // namespace

TEST(Png, EachKindOfFileReadsAsItsOwnFormat) {
    struct Case {
        const char* name;
        PngFile file;
        FORMAT format;
        std::vector<unsigned char> pixels;
    };
    // The last list of each file is its tRNS chunk. For grey and colour it names one value, in two
    // bytes a sample, that becomes alpha 0: {0, 9} makes level 9 transparent and leaves 7 at 255.
    // For a palette it lists alphas by entry, and entries past its end are opaque, so {128} gives
    // entry 0 alpha 128 and entry 1 alpha 255.
    const Case cases[] = {
        // 1-bit grey, one row of 3: 1, 0, 1 widened to 255, 0, 255.
        {"grey 1-bit", {3, 1, 1, 0, {0xA0}, {}, {}}, FORMAT_R8, {255, 0, 255}},
        {"grey 8-bit", {2, 2, 8, 0, {0, 50, 100, 250}, {}, {}}, FORMAT_R8, {0, 50, 100, 250}},
        {"grey 16-bit", {2, 1, 16, 0, {0x12, 0x34, 0xFF, 0x01}, {}, {}}, FORMAT_R16, words({0x1234, 0xFF01})},
        {"grey with a transparent level", {2, 1, 8, 0, {7, 9}, {}, {0, 9}}, FORMAT_RG8, {7, 255, 9, 0}},
        {"grey and alpha", {1, 2, 8, 4, {10, 20, 30, 40}, {}, {}}, FORMAT_RG8, {10, 20, 30, 40}},
        {"colour 8-bit", {2, 1, 8, 2, {1, 2, 3, 4, 5, 6}, {}, {}}, FORMAT_RGB8, {1, 2, 3, 4, 5, 6}},
        {"colour 16-bit",
         {1, 1, 16, 2, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, {}, {}},
         FORMAT_RGB16,
         words({0x0102, 0x0304, 0x0506})},
        {"colour with a transparent colour",
         {2, 1, 8, 2, {1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5, 0, 6}},
         FORMAT_RGBA8,
         {1, 2, 3, 255, 4, 5, 6, 0}},
        {"colour and alpha 8-bit", {1, 1, 8, 6, {9, 8, 7, 6}, {}, {}}, FORMAT_RGBA8, {9, 8, 7, 6}},
        {"colour and alpha 16-bit",
         {1, 1, 16, 6, {0, 1, 0, 2, 0, 3, 0xFF, 0xFE}, {}, {}},
         FORMAT_RGBA16,
         words({1, 2, 3, 0xFFFE})},
        // 4-bit palette indices 1, 0, 2.
        {"palette",
         {3, 1, 4, 3, {0x10, 0x20}, {10, 11, 12, 20, 21, 22, 30, 31, 32}, {}},
         FORMAT_RGB8,
         {20, 21, 22, 10, 11, 12, 30, 31, 32}},
        {"palette with transparency",
         {2, 1, 8, 3, {0, 1}, {10, 11, 12, 20, 21, 22}, {128}},
         FORMAT_RGBA8,
         {10, 11, 12, 128, 20, 21, 22, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = writeFile("png_kind.png", encode(c.file));
        Image image;
        ASSERT_TRUE(image.loadImage(path.c_str())) << imageLastError();
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, int(c.file.width));
        EXPECT_EQ(image.height, int(c.file.height));
        EXPECT_EQ(image.depth, 1);
        EXPECT_EQ(image.mipCount, 1);
        // Comparing vectors checks the length as well as the bytes.
        EXPECT_EQ(bytesOf(image), c.pixels);
        std::remove(path.c_str());
    }
}

// The writer's file read back by the reader and by an independent decoder.
TEST(Png, WrittenFilesReadBackUnchanged) {
    // magickMap is the raw output format asked of ImageMagick. It is null for RG8, which is
    // checked by our own reader alone.
    struct Case {
        FORMAT format;
        int channels;
        const char* magickMap;
    };
    const Case cases[] = {
        {FORMAT_R8, 1, "gray"}, {FORMAT_RG8, 2, nullptr}, {FORMAT_RGB8, 3, "rgb"}, {FORMAT_RGBA8, 4, "rgba"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        // An odd width makes rows of 37, 74 and 111 bytes for one to three channels, so padding
        // rows to 4 bytes would shift the data and show.
        const int width = 37, height = 5;
        Image image;
        unsigned char* pixels = image.create(c.format, width, height);
        ASSERT_NE(pixels, nullptr);
        // i * 7 alone would repeat every 256 bytes; the i / 11 term breaks that, so byte 256 is 23
        // where byte 0 is 0, and misplaced rows are noticed.
        for (int i = 0; i < width * height * c.channels; i++) pixels[i] = (unsigned char)(i * 7 + i / 11);
        std::string path = testing::TempDir() + "png_written.png";
        ASSERT_TRUE(savePNG(image, path.c_str())) << imageLastError();

        Image back;
        ASSERT_TRUE(back.loadImage(path.c_str())) << imageLastError();
        EXPECT_EQ(back.format, c.format);
        EXPECT_EQ(back.width, width);
        EXPECT_EQ(back.height, height);
        EXPECT_EQ(bytesOf(back), bytesOf(image));

        if (c.magickMap) {
            std::string raw = testing::TempDir() + "png_written.raw";
            // The output is bare samples of 8 bits without a header, so it can be compared byte
            // for byte with the image's pixels.
            std::string command = "convert " + path + " -depth 8 " + c.magickMap + ":" + raw;
            // The convert program must be installed: without it the test fails, it is not skipped.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            EXPECT_EQ(readFile(raw), bytesOf(image));
            std::remove(raw.c_str());
        }
        std::remove(path.c_str());
    }
}

TEST(Png, RefusedFilesSayWhy) {
    std::vector<unsigned char> good = encode({2, 2, 8, 0, {1, 2, 3, 4}, {}, {}});
    std::vector<unsigned char> badChecksum = good;
    // The file ends with 12 bytes of IEND and the 4-byte checksum of IDAT, so 20 from the end is
    // the first of the last four data bytes, zlib's own checksum.
    badChecksum[good.size() - 20] ^= 0xFF;  // inside the IDAT
    // Drops IEND, the IDAT checksum and the last 8 bytes of compressed data.
    std::vector<unsigned char> truncated(good.begin(), good.end() - 24);
    std::vector<unsigned char> notPng = {'h', 'e', 'l', 'l', 'o', '\n'};
    // Sides past the side limit, and a size within it whose decoded block
    // passes the library's limit; neither file holds the data it announces.
    std::vector<unsigned char> tooWide = encode({70000, 1, 8, 0, {}, {}, {}});
    // 30000 * 30000 * 4 is 3.6 billion bytes once decoded.
    std::vector<unsigned char> tooLarge = encode({30000, 30000, 8, 6, {}, {}, {}});
    // An ancillary chunk announcing more bytes than the chunk limit.
    std::vector<unsigned char> hugeText(good.begin(), good.begin() + 33);
    // The 33 bytes kept are the 8-byte signature and the 25-byte IHDR chunk. The length announces
    // 209715200 bytes, of which three follow the type.
    putBE32(hugeText, 200u << 20);
    hugeText.insert(hugeText.end(), {'t', 'E', 'X', 't', 'a', 0, 'b'});

    // bytes is a reference, so the vectors above must outlive the table. reason is a fragment to
    // be found in the error message.
    struct Case {
        const char* name;
        const std::vector<unsigned char>& bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"damaged data", badChecksum, "damaged PNG"},
        {"cut short", truncated, "damaged PNG"},
        {"text", notPng, "not a PNG"},
        {"too wide", tooWide, "not a PNG"},
        {"too large", tooLarge, "too large"},
        {"huge chunk", hugeText, "PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = writeFile("png_refused.png", c.bytes);
        Image image;
        EXPECT_FALSE(image.loadImage(path.c_str()));
        EXPECT_EQ(image.pixels, nullptr);
        // The search is case-sensitive, so the lower-case file name in the message does not itself
        // satisfy the reason "PNG".
        EXPECT_NE(std::string(imageLastError()).find(c.reason), std::string::npos) << imageLastError();
        EXPECT_NE(std::string(imageLastError()).find(path), std::string::npos) << imageLastError();
        std::remove(path.c_str());
    }
}

TEST(Png, WriterRefusesFormatsItCannotHoldWithoutMakingAFile) {
    Image image;
    ASSERT_NE(image.create(FORMAT_RGBA16F, 2, 2), nullptr);
    std::string path = testing::TempDir() + "png_refused.png";
    // The test for refused files uses this name too. A leftover would make the fopen check below
    // find a file the writer never made.
    std::remove(path.c_str());
    EXPECT_FALSE(savePNG(image, path.c_str()));
    EXPECT_NE(std::string(imageLastError()).find("PNG holds"), std::string::npos) << imageLastError();
    // A null handle shows that the format was refused without leaving a file behind.
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);

    // An image that was never created has no pixels and no format, and is refused as well.
    Image empty;
    EXPECT_FALSE(savePNG(empty, path.c_str()));
}
