// PCX: a 128-byte header, then run-length coded pixels; 8-bit files end with
// a 768-byte red, green, blue palette, 24-bit files hold each scan line as a
// red, a green and a blue plane. Each plane of a scan line is the header's
// bytes-per-line long, which writers round up to an even count: the values
// past the width are padding. The result is always RGB8.
#include "image/image_io.h"

#include <stdlib.h>

namespace {

constexpr int headerSize = 128;
constexpr size_t paletteSize = 768;

// Run-length decoder over one coded stream: a byte of 0xC0 or more is a run
// of (byte - 0xC0) copies of the next byte, anything else one literal value.
class RunLengthReader {
public:
    RunLengthReader(const unsigned char* coded, size_t codedSize) : data(coded), size(codedSize) {}

    // The next decoded value; false when the stream ends first.
    bool next(unsigned char* value) {
        while (runLeft == 0) {
            if (in >= size) return false;
            unsigned char code = data[in++];
            if (code < 0xC0) {
                *value = code;
                return true;
            }
            if (in >= size) return false;
            runLeft = code - 0xC0;  // 0xC0 itself is an empty run
            runValue = data[in++];
        }
        runLeft--;
        *value = runValue;
        return true;
    }

private:
    const unsigned char* data;
    size_t size;
    size_t in = 0;
    int runLeft = 0;
    unsigned char runValue = 0;
};

}  // namespace

bool readPCX(Image& image, const char* fileName) {
    InputFile file(fileName);
    unsigned char header[headerSize];
    if (!readHeader(file, fileName, header, headerSize, "PCX")) return false;
    int width = int(readLE16(header + 8)) + 1;
    int height = int(readLE16(header + 10)) + 1;
    int bits = header[3] * header[65];
    if (bits != 8 && bits != 24) {
        setImageError(fileName, "unsupported PCX with %d bits per pixel", bits);
        return false;
    }
    if (!checkDecodedSize(uint64_t(width) * uint64_t(height) * 3, width, height, fileName)) return false;
    // A line shorter than the width (0 from some writers) cannot be: such
    // files are read without padding.
    int bytesPerLine = int(readLE16(header + 66));
    if (bytesPerLine < width) bytesPerLine = width;
    int planes = bits == 8 ? 1 : 3;

    size_t dataSize;
    unsigned char* data = file.readRest(&dataSize);
    // The palette closes an 8-bit file and is not part of the coded stream.
    size_t streamSize = bits == 8 ? (dataSize >= paletteSize ? dataSize - paletteSize : 0) : dataSize;
    size_t values = size_t(bytesPerLine) * size_t(height) * size_t(planes);  // padding included
    // Two coded bytes make at most 63 values; checked before allocating.
    if (!data || (bits == 8 && dataSize < paletteSize) || values / 63 > streamSize / 2 + 1) {
        ::free(data);
        setImageError(fileName, "the file is truncated");
        return false;
    }

    if (!allocate2D(image, FORMAT_RGB8, width, height, fileName)) {
        ::free(data);
        return false;
    }

    // Runs may cross from one plane or line into the next, padding included:
    // the stream is continuous. The padding of the last line may be missing.
    RunLengthReader stream(data, streamSize);
    const unsigned char* palette = bits == 8 ? data + dataSize - paletteSize : nullptr;
    bool complete = true;
    for (int y = 0; y < height && complete; y++) {
        unsigned char* row = image.pixels + size_t(y) * size_t(width) * 3;
        for (int plane = 0; plane < planes && complete; plane++) {
            for (int x = 0; x < width && complete; x++) {
                unsigned char value;
                complete = stream.next(&value);
                if (!complete) break;
                if (palette) {
                    row[3 * x] = palette[3 * value];
                    row[3 * x + 1] = palette[3 * value + 1];
                    row[3 * x + 2] = palette[3 * value + 2];
                } else {
                    row[3 * x + plane] = value;
                }
            }
            bool lastLine = y == height - 1 && plane == planes - 1;
            for (int pad = width; pad < bytesPerLine && complete && !lastLine; pad++) {
                unsigned char ignored;
                complete = stream.next(&ignored);
            }
        }
    }
    ::free(data);
    if (!complete) {
        setImageError(fileName, "the pixel data is truncated");
        return false;
    }
    return true;
}
