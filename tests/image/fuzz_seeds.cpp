// Writes a few small valid files of the type FUZZ_EXTENSION into the folder
// given as the argument: the starting corpus of that type's fuzz target.
#include "image/image.h"
#include "image/png.h"
#include "tests/image/fixtures.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

std::string folder;
// Numbers the files across all writers, including those that bypass seed, so that no name is used
// twice in a run.
int written = 0;

void seed(const Bytes& bytes) {
    std::string path = folder + "/seed" + std::to_string(written++) + FUZZ_EXTENSION;
    if (!writeFile(path, bytes)) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        exit(1);
    }
}

// Takes the header by value, so the caller's copy stays as it was. The bytes run 3, 32, 61 and so
// on, wrapping at 256: the tenth is 264 - 256 = 8.
Bytes patterned(Bytes b, size_t count) {
    for (size_t i = 0; i < count; i++) b.u8(unsigned(i * 29 + 3));
    return b;
}

void ddsSeeds() {
    const struct {
        FORMAT format;
        int width, height, depth, mipCount;
    } shapes[] = {
        {FORMAT_RGBA8, 4, 4, 1, 3},   {FORMAT_RGB8, 3, 2, 1, 1},  {FORMAT_DXT1, 8, 8, 0, 2},
        {FORMAT_DXT5, 4, 4, 1, 1},    {FORMAT_R16F, 2, 2, 2, 2},  {FORMAT_RGB32F, 2, 1, 1, 1},
        {FORMAT_RGB10A2, 2, 2, 0, 1}, {FORMAT_ATI2N, 4, 8, 1, 2},
    };
    for (const auto& s : shapes) {
        Image image;
        image.format = s.format;
        image.width = s.width;
        image.height = s.height;
        image.depth = s.depth;
        image.mipCount = s.mipCount;
        // The size is worked out from the format and dimensions, so those fields must be set
        // before this call.
        size_t size = image.getMipChainSize(0, s.mipCount);
        image.pixels = (unsigned char*)malloc(size);
        for (size_t i = 0; i < size; i++) image.pixels[i] = (unsigned char)(i * 31);
        // saveDDS writes the file itself, so this repeats seed's naming instead of passing bytes
        // to it.
        std::string path = folder + "/seed" + std::to_string(written++) + ".dds";
        if (!image.saveDDS(path.c_str())) exit(1);
    }
}

void krinSeeds() {
    seed(patterned(krinHeader(0, "RGBA8", 2, 2, 1, 2), 20));
    // Depth 0 means a cube map: 6 faces x 4 pixels x 2 bytes = 48.
    seed(patterned(krinHeader(1, "r16f", 2, 2, 0, 1), 48));
    // Level 0 has two 8-byte blocks, the 4 x 2 level 1 still takes a whole one, and 3 bytes of
    // extra data follow.
    seed(patterned(krinHeader(2, "DXT1", 8, 4, 1, 2, 3), 16 + 8 + 3));
    seed(patterned(krinHeader(2, "DXT5", 4, 4, 1, 1), 16));
    seed(patterned(krinHeader(1, "ATI1N", 4, 4, 2, 2), 16));
    seed(patterned(krinHeader(1, "ATI2N", 8, 4, 1, 1), 32));
    seed(patterned(krinHeader(1, "RGBE8", 2, 1, 1, 1), 8));
}

void hdrSeeds() {
    seed(patterned(hdrHeader("-Y 2 +X 3\n"), 24));
    Bytes rle = hdrHeader("-Y 2 +X 8\n");
    for (int row = 0; row < 2; row++) {
        // Each run-length row opens with 2, 2 and the width as high and low byte.
        rle.u8(2).u8(2).u8(0).u8(8);
        // Counts above 128 are runs and others are literals: red is eight times 100, green four
        // times 50 and then 1 2 3 4. Blue is eight literal zeros and the exponent a run of eight
        // 128s.
        rle.u8(0x88).u8(100).u8(0x84).u8(50).u8(4).u8(1).u8(2).u8(3).u8(4);
        rle.u8(8).zeros(8).u8(0x88).u8(128);
    }
    seed(rle);
    Bytes commented;
    commented.text("#?RADIANCE\n# -Y 9 +X 9 in a comment\nEXPOSURE=1\n\n-Y 1 +X 2\n");
    seed(patterned(commented, 8));
}

void jpegSeeds() {
    std::vector<unsigned char> colour = photoPixels(16, 16, 3);
    seed(encodeJPEG(colour.data(), 16, 16, 3, 75));
    // Neither 9 nor 7 is a multiple of 8, so the encoder has to fill up blocks at the right and
    // bottom edges.
    std::vector<unsigned char> grey = photoPixels(9, 7, 1);
    seed(encodeJPEG(grey.data(), 9, 7, 1, 50));
    seed(encodeJPEG(colour.data(), 16, 16, 3, 75, true));
    std::vector<unsigned char> inks = photoPixels(8, 32, 1);  // 16 x 8 pixels of four channels
    seed(encodePrintJPEG(inks.data(), 16, 8, ADOBE_YCCK));
    seed(encodePrintJPEG(inks.data(), 16, 8, PLAIN_CMYK));
}

void tgaSeeds() {
    seed(patterned(tgaHeader(2, 2, 2, 24), 12));
    seed(patterned(tgaHeader(2, 2, 1, 16), 4));
    seed(patterned(tgaHeader(3, 3, 1, 8, 0, 0, 2), 5));
    seed(patterned(tgaHeader(1, 2, 2, 8, 4, 24), 12 + 4));
    Bytes rle = tgaHeader(10, 4, 2, 32);
    // 0x83 repeats one 4-byte pixel four times and 0x03 announces four literal pixels, together
    // the 4 x 2 picture.
    rle.u8(0x83).u32(0x11223344).u8(0x03).zeros(16);
    seed(rle);
    // Descriptor bits: right-to-left and top origin, one alpha bit.
    Bytes described = tgaHeader(2, 3, 2, 16);
    described.data[17] = 0x31;
    seed(patterned(described, 12));
}

void bmpSeeds() {
    // Rows padded to 4 bytes; the last row's padding left out.
    seed(patterned(bmpHeader(2, 2, 24), 8 + 6));
    seed(patterned(bmpHeader(2, 1, 32), 8));
    seed(patterned(bmpHeader(3, 2, 8), 1024 + 4 + 3));
    // 32-bit bit fields: masks after a 40-byte header, and inside a 124-byte one.
    Bytes fields = bmpHeader(2, 1, 32, 3);
    // Low byte of the pixel offset: the three masks appended below push the pixels from 54 to 66.
    fields.data[10] = 54 + 12;
    fields.u32(0xFF).u32(0xFF00).u32(0xFF0000);
    seed(patterned(fields, 8));
    Bytes large;
    large.text("BM").u32(0).u32(0).u32(14 + 124);
    large.u32(124).u32(2).u32(1).u16(1).u16(32).u32(3).u32(0).u32(2835).u32(2835).u32(0).u32(0);
    // Three 10-bit colour masks and a 2-bit alpha mask. With the 40 bytes before them they make
    // 56, and zeros fill the header up to its stated 124.
    large.u32(0x3FF00000).u32(0xFFC00).u32(0x3FF).u32(0xC0000000).zeros(124 - 56);
    seed(patterned(large, 8));
}

void pcxSeeds() {
    Bytes eight = pcxHeader(4, 2, 8, 1);
    // A byte from 0xC0 up is a run with its count in the low 6 bits: four 7s, 1, 2, two 9s, which
    // makes 8 pixels. 0x0C then announces the 768-byte palette.
    eight.u8(0xC4).u8(7).u8(1).u8(2).u8(0xC2).u8(9).u8(0x0C);
    seed(patterned(eight, 768));
    Bytes planes = pcxHeader(2, 2, 8, 3);
    planes.u8(0xC6).u8(200).u8(1).u8(2).u8(3).u8(4).u8(0xC2).u8(5);
    seed(planes);
    // 3 pixels wide, each plane padded to 4 bytes a line.
    Bytes padded = pcxHeader(3, 2, 8, 3);
    // Low byte of the bytes per line, which pcxHeader had set to the width, 3.
    padded.data[66] = 4;
    seed(patterned(padded, 24));
}

}  // namespace

void pngSeeds() {
    const FORMAT formats[] = {FORMAT_R8, FORMAT_RG8, FORMAT_RGB8, FORMAT_RGBA8};
    for (FORMAT format : formats) {
        Image image;
        unsigned char* pixels = image.create(format, 5, 3);
        if (!pixels) exit(1);
        // Same byte pattern as patterned gives, written straight into the image because savePNG
        // takes an Image and not bytes.
        for (size_t i = 0; i < image.getMipChainSize(0, 1); i++) pixels[i] = (unsigned char)(i * 29 + 3);
        std::string path = folder + "/seed" + std::to_string(written++) + ".png";
        if (!savePNG(image, path.c_str())) exit(1);
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    // The writers build their paths from this, so it must be set before any of them runs. The
    // folder has to exist already, as fopen does not create one.
    folder = argv[1];
    const char* extension = FUZZ_EXTENSION;
    if (!strcmp(extension, ".dds"))
        ddsSeeds();
    else if (!strcmp(extension, ".krin"))
        krinSeeds();
    else if (!strcmp(extension, ".hdr"))
        hdrSeeds();
    else if (!strcmp(extension, ".jpg"))
        jpegSeeds();
    else if (!strcmp(extension, ".tga"))
        tgaSeeds();
    else if (!strcmp(extension, ".bmp"))
        bmpSeeds();
    else if (!strcmp(extension, ".pcx"))
        pcxSeeds();
    else if (!strcmp(extension, ".png"))
        pngSeeds();
    return 0;
}
