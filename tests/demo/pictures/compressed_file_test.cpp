// The compressed result as F7 writes it: the pass's blocks of a picture of
// an odd size, read back from the device, written as a DDS file, and read by
// the project's own DDS reader and by ImageMagick, which must agree with the
// reference decoder block for block.

#include "demo/compressed_file.h"

#include "image/image.h"
#include "tools/bc1_reference/bc1_block.h"
#include "tools/bc1_reference/headless_pass.h"
#include "tools/bc1_reference/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string sourcePath(const std::string& relative) {
    const char* root = std::getenv("VARENNA_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

uint32_t field(const std::string& file, size_t offset) {
    uint32_t value;
    std::memcpy(&value, file.data() + offset, 4);
    return value;
}

}  // namespace

TEST(CompressedFile, TheSavedBlocksReadBackTheSameEverywhere) {
    const int width = 23, height = 10;  // neither a multiple of 4
    Picture picture(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint8_t* t = picture.at(x, y);
            t[0] = uint8_t(x * 11), t[1] = uint8_t(y * 25), t[2] = uint8_t((x * y * 7) & 255), t[3] = 255;
        }
    HeadlessPass pass;
    std::string error;
    ASSERT_TRUE(pass.open(sourcePath("demo/compress.shd").c_str(), &error)) << error;
    ASSERT_TRUE(pass.setPicture(picture, &error)) << error;
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(pass.encode(ENCODER_LEAST_SQUARES, &encoded, &error)) << error;
    // What F7 reads back: the last pass's blocks.
    std::vector<uint8_t> blocks;
    ASSERT_TRUE(pass.pass()->readBlocks(&blocks, &error)) << error;
    ASSERT_EQ(blocks, encoded);

    std::string path = testing::TempDir() + "compressed_file_test.dds";
    ASSERT_TRUE(writeCompressedDDS(blocks, width, height, path.c_str(), &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(file.size(), 128 + blocks.size());
    EXPECT_EQ(file.compare(84, 4, "DXT1"), 0) << "the four-character code";
    EXPECT_EQ(field(file, 12), uint32_t(height));
    EXPECT_EQ(field(file, 16), uint32_t(width));
    EXPECT_EQ(field(file, 20), uint32_t(blocks.size())) << "the linear size";
    EXPECT_NE(field(file, 8) & 0x80000, 0u) << "the linear size flag";

    Image own;
    ASSERT_TRUE(own.loadImage(path.c_str())) << imageLastError();
    EXPECT_EQ(own.format, FORMAT_DXT1);
    EXPECT_EQ(own.width, width);
    EXPECT_EQ(own.height, height);
    ASSERT_EQ(own.getMipChainSize(0, 1), blocks.size());
    EXPECT_EQ(std::memcmp(own.pixels, blocks.data(), blocks.size()), 0);

    const std::string raw = testing::TempDir() + "compressed_file_test.rgb";
    const std::string command = "convert '" + path + "' -depth 8 rgb:'" + raw + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream decodedFile(raw, std::ios::binary);
    std::string decoded((std::istreambuf_iterator<char>(decodedFile)), {});
    ASSERT_EQ(decoded.size(), size_t(width) * height * 3);
    Picture reference = decodeBC1Level(blocks, width, height);
    int worst = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 3; c++) {
                int magick = uint8_t(decoded[(size_t(y) * width + x) * 3 + c]);
                worst = std::max(worst, std::abs(magick - int(reference.at(x, y)[c])));
            }
    // Decoders may round the two thirds between the endpoints either way.
    EXPECT_LE(worst, 1) << "ImageMagick and the reference decoder disagree";
    std::remove(path.c_str());
    std::remove(raw.c_str());
}

// A device life that started on an encoder file that does not compile has
// no encoder: its target holds no picture's blocks, and F7 must not save
// them (it wrote a black picture and said "saved").
TEST(CompressedFile, NoBlocksAreReadWithoutEncoders) {
    Picture picture(8, 4);
    HeadlessPass pass;
    std::string error;
    ASSERT_TRUE(pass.open(sourcePath("demo/compress.shd").c_str(), &error)) << error;
    ASSERT_TRUE(pass.setPicture(picture, &error)) << error;
    CompressPass withoutEncoders(pass.renderer());
    ASSERT_TRUE(withoutEncoders.setSource(pass.pass()->sourceTexture(), 8, 4, &error)) << error;
    const std::string broken = testing::TempDir() + "compressed_file_test_broken.shd";
    std::ofstream(broken) << "[Fragment shader]\nnot a shader\n";
    EXPECT_FALSE(withoutEncoders.loadEncoders(broken.c_str()));
    withoutEncoders.encode(ENCODER_LEAST_SQUARES);
    std::vector<uint8_t> blocks;
    EXPECT_FALSE(withoutEncoders.readBlocks(&blocks, &error));
    EXPECT_EQ(error, "no encoder has compiled");
    std::remove(broken.c_str());
}
