// Picture files as the demo compresses them: every kind of file the image
// library reads becomes RGBA8 at its own size (grey replicated, one row
// still a picture, a cube map's first face), pictures over the largest side
// are halved by a box filter, and what cannot be shown is refused with a
// reason, a named pipe or a folder at once.

#include "demo/picture_file.h"

#include "image/image.h"
#include "image/png.h"
#include "tests/image/fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string savedPNG(FORMAT format, int width, int height, const std::vector<uint8_t>& bytes, const char* name) {
    Image image;
    EXPECT_TRUE(image.loadFromMemory(bytes.data(), format, width, height));
    std::string path = scratchPath(name);
    EXPECT_TRUE(savePNG(image, path.c_str())) << imageLastError();
    return path;
}

std::string savedDDS(Image& image, const char* name) {
    std::string path = scratchPath(name);
    EXPECT_TRUE(image.saveDDS(path.c_str())) << imageLastError();
    return path;
}

}  // namespace

TEST(PictureFile, EveryKindBecomesRGBA8AtItsOwnSize) {
    // A 16-bit grey volume of two slices: the first slice counts.
    Image volume;
    volume.format = FORMAT_R16;
    volume.width = 2;
    volume.height = 1;
    volume.depth = 2;
    volume.mipCount = 1;
    volume.pixels = static_cast<unsigned char*>(std::malloc(8));
    const uint16_t levels[4] = {0, 65535, 32896, 32896};
    std::memcpy(volume.pixels, levels, 8);
    // A float colour picture with values past 1 (clamped).
    Image hdr;
    float* floats = reinterpret_cast<float*>(hdr.create(FORMAT_RGB32F, 1, 1));
    ASSERT_NE(floats, nullptr);
    floats[0] = 2.0f, floats[1] = 0.5f, floats[2] = -1.0f;
    // A cube map of 1 x 1 faces in RGBA8: the first face counts.
    Image cube;
    cube.format = FORMAT_RGBA8;
    cube.width = cube.height = 1;
    cube.depth = 0;
    cube.mipCount = 1;
    cube.pixels = static_cast<unsigned char*>(std::malloc(24));
    for (int i = 0; i < 24; i++) cube.pixels[i] = uint8_t(10 + i);

    struct Case {
        const char* what;
        std::string path;
        int width, height;
        std::vector<uint8_t> rgba;
    } cases[] = {
        {"grey", savedPNG(FORMAT_R8, 2, 1, {7, 200}, "grey.png"), 2, 1, {7, 7, 7, 255, 200, 200, 200, 255}},
        {"grey and alpha", savedPNG(FORMAT_RG8, 1, 1, {9, 40}, "grey-alpha.png"), 1, 1, {9, 9, 9, 40}},
        {"colour", savedPNG(FORMAT_RGB8, 1, 2, {1, 2, 3, 4, 5, 6}, "colour.png"), 1, 2, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"colour and alpha", savedPNG(FORMAT_RGBA8, 1, 1, {1, 2, 3, 4}, "rgba.png"), 1, 1, {1, 2, 3, 4}},
        {"one row",
         savedPNG(FORMAT_RGB8, 3, 1, {1, 1, 1, 2, 2, 2, 3, 3, 3}, "row.png"),
         3,
         1,
         {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255}},
        {"16-bit grey volume", savedDDS(volume, "volume.dds"), 2, 1, {0, 0, 0, 255, 255, 255, 255, 255}},
        {"float colour", savedDDS(hdr, "float.dds"), 1, 1, {255, 128, 0, 255}},
        {"cube map", savedDDS(cube, "cube.dds"), 1, 1, {10, 11, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureFile picture;
        std::string error;
        ASSERT_TRUE(readPictureFile(c.path.c_str(), 8192, &picture, &error)) << error;
        EXPECT_EQ(picture.fileName, c.path);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.fileWidth, c.width);
        EXPECT_EQ(picture.halvings, 0);
        EXPECT_EQ(picture.rgba, c.rgba);
    }

    // A grey JPEG: every texel grey, not red.
    std::vector<unsigned char> grey = photoPixels(16, 8, 1);
    std::string jpeg = scratchPath("grey.jpg");
    ASSERT_TRUE(writeFile(jpeg, encodeJPEG(grey.data(), 16, 8, 1, 90)));
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(readPictureFile(jpeg.c_str(), 8192, &picture, &error)) << error;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        EXPECT_EQ(picture.rgba[i], picture.rgba[i + 1]) << i;
        EXPECT_EQ(picture.rgba[i], picture.rgba[i + 2]) << i;
    }
}

// Each halving takes the rounded mean of 2 x 2 texels; at an odd side the
// last row or column averages with itself.
TEST(PictureFile, HalvingIsABoxFilterThatKeepsOddEdges) {
    // 3 x 3, one channel value per texel in all four channels.
    const uint8_t values[9] = {0, 10, 100, 20, 30, 200, 40, 51, 255};
    std::vector<uint8_t> rgba;
    for (uint8_t v : values) rgba.insert(rgba.end(), {v, v, v, v});
    std::vector<uint8_t> half = halvePicture(rgba, 3, 3);
    ASSERT_EQ(half.size(), 2u * 2u * 4u);
    const uint8_t expected[4] = {15, 150, 46, 255};  // (0+10+20+30+2)/4, (100+100+200+200+2)/4, ...
    for (int i = 0; i < 4; i++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(half[size_t(i) * 4 + c], expected[i]) << i;

    // A file over the largest side is halved until both sides fit.
    std::vector<uint8_t> wide(20 * 9 * 3, 77);
    std::string path = savedPNG(FORMAT_RGB8, 20, 9, wide, "wide.png");
    PictureFile picture;
    std::string error;
    ASSERT_TRUE(readPictureFile(path.c_str(), 8, &picture, &error)) << error;
    EXPECT_EQ(picture.halvings, 2);
    EXPECT_EQ(picture.width, 5);
    EXPECT_EQ(picture.height, 3);
    EXPECT_EQ(picture.fileWidth, 20);
    EXPECT_EQ(picture.fileHeight, 9);
    ASSERT_EQ(picture.rgba.size(), 5u * 3u * 4u);
    for (size_t i = 0; i < picture.rgba.size(); i++) EXPECT_EQ(picture.rgba[i], i % 4 == 3 ? 255 : 77) << i;
    EXPECT_EQ(describePicture(picture, 8), "wide.png: 5 x 3 (halved from 20 x 9 to fit the largest texture, 8)");
}

TEST(PictureFile, WhatCannotBeShownIsRefusedWithAReason) {
    Image blocks;
    ASSERT_NE(blocks.create(FORMAT_DXT1, 8, 8), nullptr);
    std::memset(blocks.pixels, 0, blocks.getMipChainSize(0, 1));
    std::string compressed = savedDDS(blocks, "blocks.dds");
    std::string text = scratchPath("text.jpg");
    ASSERT_TRUE(writeFile(text, "just some words\n", 16));
    std::string folder = scratchPath("folder.png"), plainFolder = scratchPath("photos");
    mkdir(folder.c_str(), 0700);
    mkdir(plainFolder.c_str(), 0700);
    std::string pipe = scratchPath("pipe.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"block-compressed", compressed, "block-compressed"},
        {"text", text, "Not a JPEG file"},
        {"folder", folder, "a folder, not a picture"},
        {"folder without an extension", plainFolder, "a folder, not a picture"},
        {"named pipe", pipe, "not a regular file"},
        {"missing", scratchPath("missing.png"), "cannot open"},
        {"unknown kind", scratchPath("picture.xyz"), "unknown image file type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureFile picture;
        picture.width = 123;
        std::string error;
        EXPECT_FALSE(readPictureFile(c.path.c_str(), 8192, &picture, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.rfind(c.path, 0), 0u) << "the reason begins with the file: " << error;
        EXPECT_EQ(picture.width, 123) << "the picture is left as it was";
    }
    unlink(pipe.c_str());
}
