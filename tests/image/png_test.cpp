// The PNG writer: what a reader finds in the file (signature, header, rows
// behind their filter bytes, chunk checksums), and the formats it refuses.

#include "image/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

struct Chunk {
    std::string type;
    std::vector<unsigned char> data;
};

// Splits a PNG into chunks, checking each CRC.
std::vector<Chunk> chunksOf(const std::vector<unsigned char>& file) {
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        uint32_t length = be32(&file[at]);
        if (at + 12 + length > file.size()) break;
        Chunk chunk{std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                    std::vector<unsigned char>(file.begin() + at + 8, file.begin() + at + 8 + length)};
        uint32_t crc = uint32_t(crc32(0, &file[at + 4], uInt(length + 4)));
        EXPECT_EQ(be32(&file[at + 8 + length]), crc) << chunk.type;
        chunks.push_back(chunk);
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    return chunks;
}

}  // namespace

TEST(Png, RowsAndHeaderOfEachFormat) {
    struct Case {
        FORMAT format;
        int colourType;
        int bytes;
    };
    const Case cases[] = {{FORMAT_R8, 0, 1}, {FORMAT_RG8, 4, 2}, {FORMAT_RGB8, 2, 3}, {FORMAT_RGBA8, 6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colourType);
        const int width = 5, height = 3;
        Image image;
        unsigned char* pixels = image.create(c.format, width, height);
        ASSERT_NE(pixels, nullptr);
        for (int i = 0; i < width * height * c.bytes; i++) pixels[i] = (unsigned char)(i * 7 + 1);
        std::string path = testing::TempDir() + "png_test.png";
        ASSERT_TRUE(savePNG(image, path.c_str())) << imageLastError();

        std::vector<unsigned char> file = readFile(path);
        ASSERT_GE(file.size(), 8u);
        EXPECT_EQ(std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        std::vector<Chunk> chunks = chunksOf(file);
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        ASSERT_EQ(chunks[0].data.size(), 13u);
        EXPECT_EQ(be32(&chunks[0].data[0]), uint32_t(width));
        EXPECT_EQ(be32(&chunks[0].data[4]), uint32_t(height));
        EXPECT_EQ(chunks[0].data[8], 8);
        EXPECT_EQ(chunks[0].data[9], c.colourType);
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");

        std::vector<unsigned char> raw((width * c.bytes + 1) * height);
        uLongf rawSize = uLongf(raw.size());
        ASSERT_EQ(uncompress(raw.data(), &rawSize, chunks[1].data.data(), uLong(chunks[1].data.size())), Z_OK);
        ASSERT_EQ(rawSize, raw.size());
        for (int y = 0; y < height; y++) {
            const unsigned char* row = &raw[y * (width * c.bytes + 1)];
            EXPECT_EQ(row[0], 0) << "filter byte";
            EXPECT_EQ(std::memcmp(row + 1, pixels + y * width * c.bytes, width * c.bytes), 0) << "row " << y;
        }
        std::remove(path.c_str());
    }
}

TEST(Png, RefusesFormatsItCannotHoldWithoutMakingAFile) {
    Image image;
    ASSERT_NE(image.create(FORMAT_RGBA16F, 2, 2), nullptr);
    std::string path = testing::TempDir() + "png_refused.png";
    std::remove(path.c_str());
    EXPECT_FALSE(savePNG(image, path.c_str()));
    EXPECT_NE(std::string(imageLastError()).find("PNG holds"), std::string::npos) << imageLastError();
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);

    Image empty;
    EXPECT_FALSE(savePNG(empty, path.c_str()));
}
