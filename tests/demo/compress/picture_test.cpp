// Fitting a picture to the pass's 1024 x 1024: a larger side is cropped about
// its centre, a smaller one padded with black after the picture.

#include "image/image.h"
#include "tools/bc1_reference/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Texel (x, y) of the file's picture holds (x & 255, y & 255, (x >> 8) + 16 (y >> 8)).
void writePicture(const std::string& fileName, int width, int height) {
    Image image;
    unsigned char* p = image.create(FORMAT_RGB8, width, height);
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = uint8_t(x & 255);
            p[1] = uint8_t(y & 255);
            p[2] = uint8_t((x >> 8) + 16 * (y >> 8));
        }
    ASSERT_TRUE(image.saveDDS(fileName.c_str())) << imageLastError();
}

struct FitCase {
    int width, height;
    int fromX, fromY;   // file texel at picture texel (0, 0)
    int columns, rows;  // picture texels that come from the file
};

const FitCase fitCases[] = {
    {1024, 1024, 0, 0, 1024, 1024},
    {1031, 1100, 3, 38, 1024, 1024},  // odd excess: the extra texel is cut on the right
    {600, 300, 0, 0, 600, 300},
    {2000, 500, 488, 0, 1024, 500},
};

TEST(Picture, FitsTo1024) {
    char folder[] = "/tmp/varenna-picture-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/picture.dds";
    for (const FitCase& c : fitCases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        writePicture(file, c.width, c.height);
        Picture picture;
        std::string error;
        ASSERT_TRUE(loadPicture(file.c_str(), &picture, &error)) << error;
        int wrong = 0;
        for (int y = 0; y < PICTURE_SIZE; ++y)
            for (int x = 0; x < PICTURE_SIZE; ++x) {
                const uint8_t* t = picture.at(x, y);
                const bool inside = x < c.columns && y < c.rows;
                const int fx = x + c.fromX, fy = y + c.fromY;
                const uint8_t want[4] = {uint8_t(inside ? fx & 255 : 0), uint8_t(inside ? fy & 255 : 0),
                                         uint8_t(inside ? (fx >> 8) + 16 * (fy >> 8) : 0), 255};
                if ((t[0] != want[0] || t[1] != want[1] || t[2] != want[2] || t[3] != want[3]) && ++wrong <= 3)
                    ADD_FAILURE() << "texel " << x << ", " << y << ": " << int(t[0]) << " " << int(t[1]) << " "
                                  << int(t[2]) << " " << int(t[3]);
            }
        EXPECT_EQ(wrong, 0);
    }
    std::remove(file.c_str());
    rmdir(folder);
}

TEST(Picture, UnreadableFileSaysWhy) {
    Picture picture;
    std::string error;
    EXPECT_FALSE(loadPicture("/nonexistent/picture.jpg", &picture, &error));
    EXPECT_NE(error.find("/nonexistent/picture.jpg"), std::string::npos) << error;
}

}  // namespace
