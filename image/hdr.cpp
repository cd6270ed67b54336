// Radiance HDR: a text header of lines (the program's "#?" line, comments,
// variables such as FORMAT=) ended by an empty line, then the resolution line
// "-Y <height> +X <width>", all within the file's first 255 bytes, then R, G,
// B, E pixels, flat or in the adaptive run-length form (per row: 2, 2, width
// high, width low, then each channel of the row as runs and literal spans).
// Only the resolution line is read: text in the header lines, "-Y" included,
// means nothing.
#include "image/image_io.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The decimal number at `text`; false when there is none or it is not a
// positive int. `end` receives the first byte after its digits.
bool parseSize(const char* text, int* value, const char** end) {
    errno = 0;
    char* stop;
    long parsed = strtol(text, &stop, 10);
    *end = stop;
    if (stop == text || errno != 0 || parsed <= 0 || parsed > INT32_MAX) return false;
    *value = int(parsed);
    return true;
}

// Decodes `height` run-length rows into `out` (width x height x 4 bytes).
// A zero count, a run past the end of a row, or data that ends early fails.
bool decodeRows(const unsigned char* data, size_t size, int width, int height, unsigned char* out) {
    size_t in = 0;
    for (int y = 0; y < height; y++) {
        unsigned char* row = out + size_t(y) * size_t(width) * 4;
        if (size - in < 4) return false;
        in += 4;  // scan-line header
        for (int channel = 0; channel < 4; channel++) {
            int x = 0;
            while (x < width) {
                if (in >= size) return false;
                int count = data[in++];
                if (count > 128) {
                    count -= 128;
                    if (count > width - x || in >= size) return false;
                    unsigned char value = data[in++];
                    for (int i = 0; i < count; i++) row[4 * (x + i) + channel] = value;
                } else {
                    if (count == 0 || count > width - x || size_t(count) > size - in) return false;
                    for (int i = 0; i < count; i++) row[4 * (x + i) + channel] = data[in + size_t(i)];
                    in += size_t(count);
                }
                x += count;
            }
        }
    }
    return true;
}

}  // namespace

bool readHDR(Image& image, const char* fileName) {
    InputFile file(fileName);
    if (!file.isOpen()) {
        setImageError(fileName, "%s", file.openFailure());
        return false;
    }
    char text[256];
    size_t got = fread(text, 1, 256, file.handle());
    text[got < 256 ? got : 255] = '\0';

    // The resolution line follows the first empty line.
    const char* resolution = nullptr;
    for (const char* line = text; *line && !resolution; line++) {
        const char* end = strchr(line, '\n');
        if (!end) break;
        bool empty = end == line || (end == line + 1 && line[0] == '\r');
        if (empty) resolution = end + 1;
        line = end;
    }
    if (!resolution || strncmp(resolution, "-Y ", 3) != 0) {
        setImageError(fileName, "no \"-Y height +X width\" line after the header in the first 255 bytes");
        return false;
    }
    int height = 0, width = 0;
    const char *heightEnd = nullptr, *digitsEnd = nullptr;
    if (!parseSize(resolution + 3, &height, &heightEnd) || strncmp(heightEnd, " +X ", 4) != 0 ||
        !parseSize(heightEnd + 4, &width, &digitsEnd)) {
        setImageError(fileName, "invalid resolution line");
        return false;
    }
    // The pixels start one byte (the line end) after the width's digits.
    long dataStart = long(digitsEnd - text) + 1;
    if (fseek(file.handle(), dataStart, SEEK_SET) != 0) {
        setImageError(fileName, "the file is truncated");
        return false;
    }

    uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;  // below 2^64: both below 2^31
    if (!checkDecodedSize(bytes, width, height, fileName)) return false;

    size_t dataSize;
    unsigned char* data = file.readRest(&dataSize);
    bool runLength = width >= 8 && width <= 32767 && dataSize >= 2 && data[0] == 2 && data[1] == 2;
    if (!runLength) {
        // Flat pixels; bytes after the last pixel are ignored.
        if (!data || dataSize < bytes) {
            ::free(data);
            setImageError(fileName, "the pixel data is truncated");
            return false;
        }
        image.format = FORMAT_RGBE8;
        image.width = width;
        image.height = height;
        image.depth = 1;
        image.mipCount = 1;
        image.pixels = data;
        return true;
    }

    // One count byte and one value make at most 127 values; checked before
    // allocating.
    if (bytes / 127 > dataSize / 2 + 1) {
        ::free(data);
        setImageError(fileName, "the pixel data is truncated");
        return false;
    }
    if (!allocate2D(image, FORMAT_RGBE8, width, height, fileName)) {
        ::free(data);
        return false;
    }
    bool decoded = decodeRows(data, dataSize, width, height, image.pixels);
    ::free(data);
    if (!decoded) {
        setImageError(fileName, "corrupt or truncated run-length data");
        return false;
    }
    return true;
}
