// Checks that loadImage refuses each of a table of bad files cleanly: false,
// an empty image and a message.
#pragma once

#include "image/image.h"
#include "tests/image/fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using BadFile = std::pair<const char*, Bytes>;  // what is wrong, the file

template <size_t N>
void expectRefused(const char* fileName, const BadFile (&cases)[N]) {
    std::string path = scratchPath(fileName);
    for (const BadFile& c : cases) {
        ASSERT_TRUE(writeFile(path, c.second));
        Image image;
        EXPECT_FALSE(image.loadImage(path.c_str())) << c.first;
        EXPECT_EQ(image.pixels, nullptr) << c.first;
        EXPECT_EQ(image.extraData, nullptr) << c.first;
        EXPECT_EQ(image.width, 0) << c.first;
        EXPECT_EQ(image.format, FORMAT_NONE) << c.first;
        EXPECT_STRNE(imageLastError(), "") << c.first;
    }
}
