// Converts a picture the image library reads (a DDS screenshot, say) into a
// PNG file that any viewer shows.
//
//   to_png IN OUT.png
//
// Only the first level is written; packed and wider formats are converted
// to 8 bits per channel first.

#include "image/image.h"
#include "image/png.h"

#include <cstdio>

namespace {

FORMAT eightBitFormat(int channels) {
    switch (channels) {
    case 1: return FORMAT_R8;
    case 2: return FORMAT_RG8;
    case 3: return FORMAT_RGB8;
    default: return FORMAT_RGBA8;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: to_png IN OUT.png\n");
        return 2;
    }
    Image image;
    if (!image.loadImage(argv[1], LOAD_FIRST_LEVEL_ONLY)) {
        std::fprintf(stderr, "to_png: %s\n", imageLastError());
        return 1;
    }
    image.unpackImage();  // packed formats only; others are left as they are
    FORMAT target = eightBitFormat(Image::getChannelCount(image.format));
    if (image.format != target && !image.convert(target)) {
        std::fprintf(stderr, "to_png: %s: this pixel format cannot be converted to 8 bits per channel\n", argv[1]);
        return 1;
    }
    if (!savePNG(image, argv[2])) {
        std::fprintf(stderr, "to_png: %s\n", imageLastError());
        return 1;
    }
    return 0;
}
