/*
 * Reads an image file into tightly packed RGBA8 texels that fit a given largest side.
 * readPictureFile loads the file's first level, turns away block-compressed data, unpacks packed
 * formats, converts what is not yet 8 bits per channel, and has toRGBA8 widen one to four channels
 * to four. halvePicture then runs until both sides fit. The result is built in a local and moved
 * to the caller only at the end, so a failed reading leaves the caller's picture untouched.
 */
#include "demo/picture_file.h"

#include "image/image.h"

#include <cstdio>

namespace {

// Indexed by channel count minus one, so three channels select FORMAT_RGB8.
const FORMAT EIGHT_BIT_FORMS[4] = {FORMAT_R8, FORMAT_RG8, FORMAT_RGB8, FORMAT_RGBA8};

std::string formatName(FORMAT format) {
    const char* name = getFormatName(format);
    return name ? name : "number " + std::to_string(int(format));
}

// The picture's first face or slice of 8-bit texels of `channels` channels
// widened to RGBA8.
std::vector<uint8_t> toRGBA8(const unsigned char* texels, int channels, size_t count) {
    std::vector<uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; i++) {
        const unsigned char* in = texels + i * size_t(channels);
        uint8_t* out = &rgba[i * 4];
        switch (channels) {
        case 1: out[0] = out[1] = out[2] = in[0], out[3] = 255; break;
        case 2: out[0] = out[1] = out[2] = in[0], out[3] = in[1]; break;
        case 3: out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255; break;
        default: out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = in[3]; break;
        }
    }
    return rgba;
}

}  // namespace

bool readPictureFile(const char* fileName, int largestSide, PictureFile* picture, std::string* error) {
    Image image;
    if (!image.loadImage(fileName, LOAD_FIRST_LEVEL_ONLY)) {
        *error = imageLastError();
        return false;
    }
    // Kept because unpacking and converting can change image.format, while the messages below name
    // the file's own format.
    const FORMAT original = image.format;
    if (isCompressedFormat(original)) {
        *error = std::string(fileName) + ": a block-compressed picture (" + formatName(original) +
                 ") cannot be compressed again; open an uncompressed one";
        return false;
    }
    if (isPackedFormat(original) && !image.unpackImage()) {
        *error = std::string(fileName) + ": " + imageLastError();
        return false;
    }
    const int channels = getChannelCount(image.format);
    // The range test comes first because it guards the table index; convert runs only when the
    // format differs from the table's.
    if (channels < 1 || channels > 4 || !isPlainFormat(image.format) ||
        (image.format != EIGHT_BIT_FORMS[channels - 1] && !image.convert(EIGHT_BIT_FORMS[channels - 1]))) {
        *error = std::string(fileName) + ": pictures of format " + formatName(original) + " cannot be shown";
        return false;
    }

    PictureFile result;
    result.fileName = fileName;
    result.fileWidth = result.width = image.width;
    result.fileHeight = result.height = image.height;
    result.rgba = toRGBA8(image.pixels, channels, size_t(image.width) * size_t(image.height));
    image.free();
    // Halving rounds up, so a side never falls below 1 and largestSide must be at least 1 for the
    // loop to end. With a limit of 8192, 8256 x 5504 becomes 4128 x 2752 after one turn.
    while (result.width > largestSide || result.height > largestSide) {
        result.rgba = halvePicture(result.rgba, result.width, result.height);
        result.width = (result.width + 1) / 2;
        result.height = (result.height + 1) / 2;
        result.halvings++;
    }
    *picture = std::move(result);
    return true;
}

std::vector<uint8_t> halvePicture(const std::vector<uint8_t>& rgba, int width, int height) {
    const int halfWidth = (width + 1) / 2, halfHeight = (height + 1) / 2;
    std::vector<uint8_t> half(size_t(halfWidth) * size_t(halfHeight) * 4);
    for (int y = 0; y < halfHeight; y++) {
        const uint8_t* row0 = &rgba[size_t(2 * y) * size_t(width) * 4];
        // At an odd height the last row has no partner and is used twice; reading one further
        // would pass the end of rgba.
        const uint8_t* row1 = 2 * y + 1 < height ? row0 + size_t(width) * 4 : row0;
        uint8_t* out = &half[size_t(y) * size_t(halfWidth) * 4];
        for (int x = 0; x < halfWidth; x++) {
            const size_t left = size_t(2 * x) * 4;
            const size_t right = 2 * x + 1 < width ? left + 4 : left;
            // Adding 2 before dividing by 4 rounds halves up: 0, 0, 1, 1 sum to 2 and give 1, and
            // four times 255 still gives 255.
            for (int c = 0; c < 4; c++)
                out[size_t(x) * 4 + size_t(c)] =
                    uint8_t((row0[left + c] + row0[right + c] + row1[left + c] + row1[right + c] + 2) / 4);
        }
    }
    return half;
}

std::string describePicture(const PictureFile& picture, int largestSide) {
    const size_t slash = picture.fileName.rfind('/');
    std::string text = slash == std::string::npos ? picture.fileName : picture.fileName.substr(slash + 1);
    char size[128];
    if (picture.halvings == 0) {
        std::snprintf(size, sizeof size, ": %d x %d", picture.width, picture.height);
    } else {
        std::snprintf(size, sizeof size, ": %d x %d (halved from %d x %d to fit the largest texture, %d)",
                      picture.width, picture.height, picture.fileWidth, picture.fileHeight, largestSide);
    }
    return text + size;
}
