// loadImage's dispatch and the JPEG, TGA, BMP and PCX readers.
#include "image/image.h"
#include "tests/image/fixtures.h"
#include "tests/image/refused_files.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

std::vector<unsigned char> pixelsOf(const Image& image) {
    return std::vector<unsigned char>(image.pixels, image.pixels + image.getMipChainSize(0, 1));
}

using Pixels = std::vector<unsigned char>;

bool load(Image& image, const std::string& name, const Bytes& file) {
    std::string path = scratchPath(name);
    EXPECT_TRUE(writeFile(path, file));
    return image.loadImage(path.c_str());
}

// A 2x2 24-bit TGA: (bottom) blue, green / (top) red, white.
Bytes tinyTGA() {
    Bytes b = tgaHeader(2, 2, 2, 24);
    b.u8(255).u8(0).u8(0).u8(0).u8(255).u8(0);      // bottom row, blue-first: blue, green
    b.u8(0).u8(0).u8(255).u8(255).u8(255).u8(255);  // top row: red, white
    return b;
}

TEST(LoadImage, DispatchesByTheLastExtensionIgnoringCase) {
    const char* names[] = {"picture.TGA", "archive.tar.tga", "x.Tga"};
    for (const char* name : names) {
        Image image;
        EXPECT_TRUE(load(image, name, tinyTGA())) << name << ": " << imageLastError();
        EXPECT_EQ(image.format, FORMAT_RGB8) << name;
    }
    Pixels photo = photoPixels(16, 8, 3);
    const char* jpegNames[] = {"photo.JPG", "photo.Jpeg", "photo.jpg"};
    for (const char* name : jpegNames) {
        Image image;
        EXPECT_TRUE(load(image, name, encodeJPEG(photo.data(), 16, 8, 3, 90))) << name << ": " << imageLastError();
    }
    Image image;
    EXPECT_FALSE(load(image, "nodot", tinyTGA()));
    EXPECT_FALSE(load(image, "picture.png", tinyTGA()));
    EXPECT_FALSE(load(image, "picture.tga.bak", tinyTGA()));
    EXPECT_FALSE(image.loadImage(scratchPath("missing.tga").c_str()));
    EXPECT_NE(strstr(imageLastError(), "missing.tga"), nullptr) << imageLastError();
}

TEST(LoadImage, FailureAfterSuccessLeavesAnEmptyImage) {
    Image image;
    ASSERT_TRUE(load(image, "ok.tga", tinyTGA()));
    EXPECT_FALSE(load(image, "bad.tga", Bytes().zeros(5)));
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.mipCount, 0);
    EXPECT_EQ(image.format, FORMAT_NONE);
}

TEST(LoadImage, MessagesNameTheFileAndTheReason) {
    // A dot in a folder's name is not the file's extension.
    std::string dottedFolder = scratchPath("folder.d");
    ASSERT_EQ(mkdir(dottedFolder.c_str(), 0755), 0);
    Image image;
    EXPECT_FALSE(image.loadImage((dottedFolder + "/nodot").c_str()));
    EXPECT_NE(strstr(imageLastError(), "no extension"), nullptr) << imageLastError();

    // A path longer than the message keeps its end and the reason.
    std::string longPath = scratchPath("");
    while (longPath.size() < 700) longPath += "folder/";
    longPath += "lost.tga";
    EXPECT_FALSE(image.loadImage(longPath.c_str()));
    std::string message = imageLastError();
    EXPECT_NE(message.find("folder/lost.tga: cannot open the file"), std::string::npos) << message;
}

TEST(JPEGReader, PhotographAndGreyscaleLoadWithTheirFormatAndSize) {
    struct Case {
        int width, height, channels;
        bool progressive;
        FORMAT format;
    };
    const Case cases[] = {{320, 200, 3, false, FORMAT_RGB8},
                          {67, 33, 1, false, FORMAT_R8},
                          {320, 200, 3, true, FORMAT_RGB8},
                          {67, 33, 1, true, FORMAT_R8}};
    for (const Case& c : cases) {
        Pixels source = photoPixels(c.width, c.height, c.channels);
        Image image;
        Bytes file = encodeJPEG(source.data(), c.width, c.height, c.channels, 95, c.progressive);
        ASSERT_TRUE(load(image, "photo.jpg", file)) << imageLastError();
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.depth, 1);
        EXPECT_EQ(image.mipCount, 1);
        // Decoded pixels stay close to the source (quality 95).
        double error = 0;
        for (size_t i = 0; i < source.size(); i++) error += std::abs(int(image.pixels[i]) - int(source[i]));
        EXPECT_LT(error / double(source.size()), 4.0);
    }
}

// Print files (CMYK, YCCK, Adobe's inverted inks or plain ones) show their
// colours as RGB, not their four channels taken as RGBA.
TEST(JPEGReader, CmykAndYcckShowTheirColoursAsRgb) {
    // Flat patches of 8 x 8 (one block each, so compression keeps them):
    // cyan ink, magenta, yellow, half black, none, and cyan with black.
    struct Patch {
        unsigned char inks[4];
        unsigned char rgb[3];
    };
    const Patch patches[] = {{{255, 0, 0, 0}, {0, 255, 255}}, {{0, 255, 0, 0}, {255, 0, 255}},
                             {{0, 0, 255, 0}, {255, 255, 0}}, {{0, 0, 0, 128}, {127, 127, 127}},
                             {{0, 0, 0, 0}, {255, 255, 255}}, {{255, 0, 0, 128}, {0, 127, 127}}};
    const int count = int(sizeof(patches) / sizeof(patches[0])), width = 8 * count, height = 8;
    for (PrintColourSpace space : {PLAIN_CMYK, ADOBE_CMYK, ADOBE_YCCK}) {
        SCOPED_TRACE(space);
        Pixels pixels(size_t(width) * height * 4);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                for (int c = 0; c < 4; c++) {
                    unsigned char ink = patches[x / 8].inks[c];
                    pixels[(size_t(y) * width + x) * 4 + c] = space == PLAIN_CMYK ? ink : (unsigned char)(255 - ink);
                }
        Image image;
        ASSERT_TRUE(load(image, "print.jpg", encodePrintJPEG(pixels.data(), width, height, space))) << imageLastError();
        ASSERT_EQ(image.format, FORMAT_RGB8);
        ASSERT_EQ(image.width, width);
        for (int p = 0; p < count; p++) {
            const unsigned char* rgb = image.pixels + (size_t(4) * width + p * 8 + 4) * 3;  // the patch's middle
            for (int c = 0; c < 3; c++)
                EXPECT_NEAR(int(rgb[c]), int(patches[p].rgb[c]), 6) << "patch " << p << ", channel " << c;
        }
    }
}

TEST(JPEGReader, CorruptFilesFailAndTheProcessLives) {
    Pixels source = photoPixels(64, 64, 3);
    Bytes good = encodeJPEG(source.data(), 64, 64, 3, 90);
    Bytes badPrecision = good;
    for (size_t i = 0; i + 4 < badPrecision.size(); i++) {
        if (badPrecision.data[i] == 0xFF && badPrecision.data[i + 1] == 0xC0) {
            badPrecision.data[i + 4] = 7;  // the frame's sample precision
            break;
        }
    }
    Bytes noSOI = good;
    noSOI.data[0] = 0x12;
    Bytes headerOnly;
    headerOnly.raw(good.data.data(), 20);
    const Bytes* files[] = {&badPrecision, &noSOI, &headerOnly};
    for (const Bytes* file : files) {
        Image image;
        EXPECT_FALSE(load(image, "corrupt.jpg", *file));
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_NE(strstr(imageLastError(), "corrupt.jpg: "), nullptr);
        EXPECT_GT(strlen(imageLastError()), strlen(scratchPath("corrupt.jpg").c_str()) + 2)
            << "libjpeg's message is kept";
    }
    Image empty;
    EXPECT_FALSE(load(empty, "empty.jpg", Bytes()));
}

TEST(JPEGReader, HugeFrameFromAFewBytesFailsBeforeAllocating) {
    Pixels source = photoPixels(16, 16, 3);
    Bytes file = encodeJPEG(source.data(), 16, 16, 3, 90);
    for (size_t i = 0; i + 8 < file.size(); i++) {
        if (file.data[i] == 0xFF && file.data[i + 1] == 0xC0) {
            file.data[i + 5] = file.data[i + 7] = 0xFD;  // 65000 x 65000
            file.data[i + 6] = file.data[i + 8] = 0xE8;
            break;
        }
    }
    Image image;
    EXPECT_FALSE(load(image, "huge.jpg", file));
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_NE(strstr(imageLastError(), "65000 x 65000"), nullptr) << imageLastError();
}

#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZER 1
#endif
#endif

// What a child process that loads one file may use; 0 is no limit.
struct ChildLimits {
    rlim_t addressSpace;
    rlim_t cpuSeconds;
    unsigned wallSeconds;
};

// Run in a child process: exits 0 when loading the file within the limits
// fails with a message containing `expected`. A limit passed kills the
// child (SIGKILL, SIGXCPU or SIGALRM), which fails the test too.
[[noreturn]] void refuseInChild(const std::string& path, const char* expected, ChildLimits limits) {
    rlimit limit;
    if (limits.addressSpace) {
        limit.rlim_cur = limit.rlim_max = limits.addressSpace;
        setrlimit(RLIMIT_AS, &limit);
    }
    if (limits.cpuSeconds) {
        limit.rlim_cur = limits.cpuSeconds;
        limit.rlim_max = limits.cpuSeconds + 1;
        setrlimit(RLIMIT_CPU, &limit);
    }
    if (limits.wallSeconds) alarm(limits.wallSeconds);
    Image image;
    bool loaded = image.loadImage(path.c_str());
    fprintf(stderr, "%s\n", imageLastError());
    // _exit: the parent's scratch folder must outlive the child's exit handlers.
    _exit(!loaded && strstr(imageLastError(), expected) ? 0 : 1);
}

// The address space of a child that must not allocate a large picture. The
// sanitizer's shadow memory needs more than that; there the refusal (which
// comes before any large allocation) is checked without the limit.
#if defined(ADDRESS_SANITIZER)
constexpr rlim_t addressSpaceLimit = 0;
#else
constexpr rlim_t addressSpaceLimit = rlim_t(1) << 30;
#endif

// The SOF marker's height and width fields, big-endian.
void setFrameSize(Bytes& file, unsigned char marker, unsigned width, unsigned height) {
    for (size_t i = 0; i + 8 < file.size(); i++) {
        if (file.data[i] == 0xFF && file.data[i + 1] == marker) {
            file.data[i + 5] = (unsigned char)(height >> 8);
            file.data[i + 6] = (unsigned char)height;
            file.data[i + 7] = (unsigned char)(width >> 8);
            file.data[i + 8] = (unsigned char)width;
            return;
        }
    }
    ADD_FAILURE() << "no frame marker";
}

// A progressive decoder keeps every coefficient of the frame; the frame size
// must be refused before that buffer exists. Under a 1 GiB address-space
// limit the load still ends with the size message, not with libjpeg running
// out of memory.
TEST(JPEGReader, HugeFrameFailsWithinALimitedAddressSpace) {
    Pixels source = photoPixels(16, 16, 3);
    for (bool progressive : {false, true}) {
        Bytes file = encodeJPEG(source.data(), 16, 16, 3, 90, progressive);
        setFrameSize(file, progressive ? 0xC2 : 0xC0, 20000, 20000);
        std::string path = scratchPath("huge-frame.jpg");
        ASSERT_TRUE(writeFile(path, file));
        EXPECT_EXIT(refuseInChild(path, "20000 x 20000", {addressSpaceLimit, 0, 0}), ::testing::ExitedWithCode(0), "")
            << (progressive ? "progressive" : "baseline");
    }
}

// A grey 32768 x 32768 frame is 1 GiB of picture, within the size limit, but
// its progressive coefficients take 2 GiB more: the decoder's own memory is
// refused, before it is allocated, with a message that says so.
TEST(JPEGReader, DecoderMemoryIsBoundedToo) {
    Pixels source = photoPixels(16, 16, 1);
    Bytes file = encodeJPEG(source.data(), 16, 16, 1, 90, true);
    setFrameSize(file, 0xC2, 32768, 32768);
    std::string path = scratchPath("huge-coefficients.jpg");
    ASSERT_TRUE(writeFile(path, file));
    EXPECT_EXIT(refuseInChild(path, "too large to decode", {addressSpaceLimit, 0, 0}), ::testing::ExitedWithCode(0),
                "");
}

// Every scan walks every block of the frame, even an empty one: thousands of
// empty scans in a few kilobytes would run for many seconds.
TEST(JPEGReader, ScanCountIsBounded) {
    Pixels source = photoPixels(16, 16, 1);
    Bytes file = encodeJPEG(source.data(), 16, 16, 1, 90, true);
    setFrameSize(file, 0xC2, 4096, 4096);
    file.data.resize(file.size() - 2);  // the end-of-image marker, put back after the scans
    for (int scan = 0; scan < 2000; scan++) {
        // A DC scan of component 1 with no entropy-coded data.
        const unsigned char emptyScan[] = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x10};
        file.raw(emptyScan, sizeof(emptyScan));
    }
    file.u8(0xFF).u8(0xD9);
    std::string path = scratchPath("many-scans.jpg");
    ASSERT_TRUE(writeFile(path, file));
    EXPECT_EXIT(refuseInChild(path, "more than 100 scans", {0, 2, 30}), ::testing::ExitedWithCode(0), "");
}

// Not one reader blocks on a named pipe (opening one for reading waits for a
// writer) or reads a folder; both are refused at once, a folder as a folder
// whatever its name (without an extension too, or ending in a slash).
TEST(LoadImage, RefusesWhatIsNotARegularFile) {
    const char* extensions[] = {".krin", ".dds", ".hdr", ".jpg", ".tga", ".bmp", ".pcx", ".png", ""};
    for (const char* extension : extensions) {
        SCOPED_TRACE(extension);
        if (*extension) {
            std::string pipe = scratchPath(std::string("pipe") + extension);
            ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
            EXPECT_EXIT(refuseInChild(pipe, "not a regular file", {0, 0, 10}), ::testing::ExitedWithCode(0), "");
        }
        std::string folder = scratchPath(std::string("folder") + extension);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        for (const std::string& path : {folder, folder + "/"}) {
            Image image;
            EXPECT_FALSE(image.loadImage(path.c_str())) << path;
            EXPECT_NE(strstr(imageLastError(), (path + ": a folder, not a picture").c_str()), nullptr)
                << imageLastError();
        }
    }
}

// Writes `head` and extends the file with zeros to `size` bytes without
// storing them (a sparse file).
void writeSparse(const std::string& path, const Bytes& head, uint64_t size) {
    ASSERT_TRUE(writeFile(path, head));
    ASSERT_EQ(truncate(path.c_str(), off_t(size)), 0);
}

// Each reader refuses a picture of more than 1 GiB before allocating it, also
// where the file is large enough to pass the reader's own plausibility check
// (run-length data can expand 63 to 256 times). Zeros are valid run-length
// data for TGA and PCX (literals) and make up the pixels of BMP, DDS and KRIN.
TEST(LoadImage, EveryReaderRefusesMoreThanOneGiBOfPixels) {
    Image tiny;
    ASSERT_NE(tiny.create(FORMAT_RGBA8, 1, 1), nullptr);
    std::string tinyDDS = scratchPath("tiny.dds");
    ASSERT_TRUE(tiny.saveDDS(tinyDDS.c_str()));
    Bytes dds = readFile(tinyDDS);
    dds.data.resize(128);
    dds.data[12] = 0x10, dds.data[13] = 0x40;  // height 16400
    dds.data[16] = 0x00, dds.data[17] = 0x40;  // width 16384
    Bytes hdr = hdrHeader("-Y 8200 +X 32767\n");
    hdr.u8(2).u8(2).u8(0x7F).u8(0xFF);
    const struct {
        const char* name;
        Bytes head;
        uint64_t size;
    } cases[] = {
        // 65535 x 4100 RGBA8; the check allows 128 pixels per 5 bytes.
        {"huge.tga", tgaHeader(10, 65535, 4100, 32), 18 + 10500000},
        // 65535 x 5500 RGB8; 63 values per 2 bytes.
        {"huge.pcx", pcxHeader(65535, 5500, 8, 1), 128 + 11500000 + 768},
        // 32767 x 8200 RGBE8; 127 values per 2 bytes.
        {"huge.hdr", hdr, 17000000},
        {"huge.bmp", bmpHeader(16384, 16400, 32), 54 + uint64_t(16384) * 16400 * 4},
        {"huge.dds", dds, 128 + uint64_t(16384) * 16400 * 4},
        {"huge.krin", krinHeader(1, "RGBA8", 16384, 16400, 1, 1), 32 + uint64_t(16384) * 16400 * 4},
    };
    for (const auto& c : cases) {
        std::string path = scratchPath(c.name);
        writeSparse(path, c.head, c.size);
        EXPECT_EXIT(refuseInChild(path, "is too large", {addressSpaceLimit, 0, 0}), ::testing::ExitedWithCode(0), "")
            << c.name;
        remove(path.c_str());
    }
}

// A file cut short would decode with the missing data filled in (grey):
// it is refused, wherever it ends, down to one without its end marker.
TEST(JPEGReader, TruncatedFilesAreRefused) {
    struct Case {
        const char* what;
        int channels;
        bool progressive;
        double kept;     // the share of the file left
        size_t dropped;  // and bytes cut off its end after that
    };
    const Case cases[] = {
        {"colour, two thirds", 3, false, 2.0 / 3, 0},
        {"grey, a half", 1, false, 0.5, 0},
        {"progressive, a half", 3, true, 0.5, 0},
        {"progressive, all but the last scan's end", 3, true, 1, 40},
        {"colour, all but the end marker", 3, false, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pixels source = photoPixels(64, 48, c.channels);
        Bytes good = encodeJPEG(source.data(), 64, 48, c.channels, 90, c.progressive);
        Image whole;
        ASSERT_TRUE(load(whole, "whole.jpg", good)) << imageLastError();
        Bytes cut;
        cut.raw(good.data.data(), size_t(double(good.size()) * c.kept) - c.dropped);
        Image image;
        EXPECT_FALSE(load(image, "cut.jpg", cut));
        EXPECT_NE(strstr(imageLastError(), "cut.jpg: the file is truncated"), nullptr) << imageLastError();
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
    }
}

TEST(TGAReader, UncompressedRowsAreFlippedAndSwapped) {
    Image image;
    ASSERT_TRUE(load(image, "tiny.tga", tinyTGA()));
    EXPECT_EQ(pixelsOf(image), (Pixels{255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0}));
}

TEST(TGAReader, PixelDepthsAndColourMaps) {
    struct Case {
        const char* what;
        Bytes file;
        FORMAT format;
        Pixels pixels;
    };
    Bytes rgba = tgaHeader(2, 1, 1, 32);
    rgba.u8(1).u8(2).u8(3).u8(4);
    // 16 bits: the top bit is alpha only where the descriptor declares an
    // alpha bit; otherwise the picture is opaque.
    Bytes sixteen = tgaHeader(2, 2, 1, 16);
    sixteen.u16(0xFFFF).u16(0x7C00);
    Bytes sixteenAlpha = sixteen;
    sixteenAlpha.data[17] = 0x01;
    Bytes mapped = tgaHeader(1, 2, 1, 8, 3, 24);
    mapped.u8(10).u8(20).u8(30).u8(40).u8(50).u8(60).u8(70).u8(80).u8(90);  // BGR entries 0 to 2
    mapped.u8(2).u8(0);
    Bytes grey = tgaHeader(3, 2, 1, 8, 0, 0, 3);
    grey.text("abc").u8(7).u8(9);  // an image ID, then pixels
    const Case cases[] = {
        {"32 bits", rgba, FORMAT_RGBA8, {3, 2, 1, 4}},
        {"16 bits without alpha bits", sixteen, FORMAT_RGBA8, {248, 248, 248, 255, 248, 0, 0, 255}},
        {"16 bits with an alpha bit", sixteenAlpha, FORMAT_RGBA8, {248, 248, 248, 255, 248, 0, 0, 0}},
        {"8 bits with a colour map", mapped, FORMAT_RGB8, {90, 80, 70, 30, 20, 10}},
        {"8 bits grey after an image ID", grey, FORMAT_R8, {7, 9}},
    };
    for (const Case& c : cases) {
        Image image;
        ASSERT_TRUE(load(image, "depths.tga", c.file)) << c.what << ": " << imageLastError();
        EXPECT_EQ(image.format, c.format) << c.what;
        EXPECT_EQ(pixelsOf(image), c.pixels) << c.what;
    }
}

TEST(TGAReader, OriginBitsChooseTheStoredRowAndColumnOrder) {
    // Stored pixels 1..4 (grey), two a row: where each lands by the
    // descriptor's top (0x20) and right (0x10) bits.
    const struct {
        unsigned descriptor;
        Pixels pixels;
    } cases[] = {
        {0x00, {3, 4, 1, 2}},
        {0x20, {1, 2, 3, 4}},
        {0x10, {4, 3, 2, 1}},
        {0x30, {2, 1, 4, 3}},
    };
    for (const auto& c : cases) {
        for (int runLength : {0, 1}) {
            Bytes file = tgaHeader(runLength ? 11 : 3, 2, 2, 8);
            file.data[17] = (unsigned char)c.descriptor;
            if (runLength) file.u8(0x03);  // one literal packet of 4
            file.u8(1).u8(2).u8(3).u8(4);
            Image image;
            ASSERT_TRUE(load(image, "origin.tga", file)) << imageLastError();
            EXPECT_EQ(pixelsOf(image), c.pixels) << "descriptor " << c.descriptor << (runLength ? ", run-length" : "");
        }
    }
}

TEST(TGAReader, RunLengthPackets) {
    // 0x83: one 32-bit pixel repeated 4 times, then a literal packet of 2.
    Bytes file = tgaHeader(10, 3, 2, 32);
    file.u8(0x83).u8(1).u8(2).u8(3).u8(4);
    file.u8(0x01).u8(5).u8(6).u8(7).u8(8).u8(9).u8(10).u8(11).u8(12);
    Image image;
    ASSERT_TRUE(load(image, "rle.tga", file)) << imageLastError();
    // Stored bottom row first: pixels 0-2 are the bottom row.
    Pixels expected = {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4};
    EXPECT_EQ(pixelsOf(image), expected);

    // A run past the last pixel is cut there.
    Bytes over = tgaHeader(10, 2, 1, 8);
    over.u8(0xFF).u8(42);
    ASSERT_TRUE(load(image, "over.tga", over)) << imageLastError();
    EXPECT_EQ(pixelsOf(image), (Pixels{42, 42}));
}

TEST(TGAReader, RefusesBadFiles) {
    Bytes cutRun = tgaHeader(10, 4, 4, 24);
    cutRun.u8(0x85).u8(1).u8(2).u8(3);  // 6 of 16 pixels
    Bytes cutLiteral = tgaHeader(10, 2, 1, 24);
    cutLiteral.u8(0x01).u8(1).u8(2).u8(3).u8(4);
    Bytes huge = tgaHeader(10, 65535, 65535, 32);
    huge.u8(0xFF).u32(0);
    Bytes cutMap = tgaHeader(1, 2, 1, 8, 256, 24);
    cutMap.zeros(30);
    const BadFile cases[] = {
        {"pixel depth 15", tgaHeader(2, 1, 1, 15).zeros(2)},
        {"truncated raw pixels", tgaHeader(2, 2, 2, 24).zeros(11)},
        {"run-length data ends early", cutRun},
        {"literal packet ends early", cutLiteral},
        {"65535 x 65535 from a few bytes", huge},
        {"zero width", tgaHeader(2, 0, 2, 24)},
        {"colour map cut short", cutMap},
        {"header cut short", Bytes().zeros(10)},
    };
    expectRefused("bad.tga", cases);
}

TEST(BMPReader, EightBitPaletteTopRowFromTheLastStoredRow) {
    Bytes file = bmpHeader(4, 4, 8);
    for (int i = 0; i < 256; i++) file.u8(unsigned(i)).u8(unsigned(255 - i)).u8(unsigned(i / 2)).u8(0);  // B, G, R
    for (int row = 0; row < 4; row++) {
        for (int x = 0; x < 4; x++) file.u8(unsigned(row * 10 + x));
    }
    Image image;
    ASSERT_TRUE(load(image, "pal.bmp", file)) << imageLastError();
    EXPECT_EQ(image.format, FORMAT_RGB8);
    // Top row: the last stored row, indices 30..33.
    for (int x = 0; x < 4; x++) {
        int index = 30 + x;
        EXPECT_EQ(image.pixels[3 * x], index / 2);
        EXPECT_EQ(image.pixels[3 * x + 1], 255 - index);
        EXPECT_EQ(image.pixels[3 * x + 2], index);
    }
    // Bottom row: the first stored row.
    EXPECT_EQ(image.pixels[3 * 12 + 2], 0);
}

TEST(BMPReader, TrueColourRows) {
    Bytes file = bmpHeader(1, 2, 32);
    file.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(7).u8(8);
    Image image;
    ASSERT_TRUE(load(image, "bgra.bmp", file));
    EXPECT_EQ(image.format, FORMAT_RGBA8);
    EXPECT_EQ(pixelsOf(image), (Pixels{7, 6, 5, 8, 3, 2, 1, 4}));

    file = bmpHeader(2, 1, 24);
    file.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6);
    ASSERT_TRUE(load(image, "bgr.bmp", file));
    EXPECT_EQ(image.format, FORMAT_RGB8);
    EXPECT_EQ(pixelsOf(image), (Pixels{3, 2, 1, 6, 5, 4}));
}

TEST(BMPReader, PaddedRowsLargerHeadersAndShortPalettes) {
    // 24 bits, 3 x 2: 9 bytes a row, padded to 12; the last row's padding absent.
    Bytes padded = bmpHeader(3, 2, 24);
    padded.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(7).u8(8).u8(9).zeros(3);
    padded.u8(11).u8(12).u8(13).u8(14).u8(15).u8(16).u8(17).u8(18).u8(19);
    Image image;
    ASSERT_TRUE(load(image, "padded.bmp", padded)) << imageLastError();
    EXPECT_EQ(pixelsOf(image), (Pixels{13, 12, 11, 16, 15, 14, 19, 18, 17, 3, 2, 1, 6, 5, 4, 9, 8, 7}));

    // A 124-byte information header, a two-entry palette and a gap before the pixels.
    Bytes v5;
    v5.text("BM").u32(0).u32(0).u32(14 + 124 + 8 + 5);
    v5.u32(124).u32(2).u32(1).u16(1).u16(8).u32(0);
    v5.u32(0).u32(2835).u32(2835).u32(2).u32(0);
    v5.zeros(124 - 40);
    v5.u8(10).u8(20).u8(30).u8(0).u8(40).u8(50).u8(60).u8(0);  // B, G, R, 0
    v5.zeros(5);
    v5.u8(1).u8(0).zeros(2);
    ASSERT_TRUE(load(image, "v5.bmp", v5)) << imageLastError();
    EXPECT_EQ(pixelsOf(image), (Pixels{60, 50, 40, 30, 20, 10}));
}

// Builds a 32-bit BMP of one row of pixels with the given masks, the masks
// in a 124-byte information header or after a 40-byte one.
Bytes bitFieldsBMP(const uint32_t masks[4], bool largeHeader, const std::vector<uint32_t>& row) {
    uint32_t infoSize = largeHeader ? 124 : 40;
    uint32_t maskBytes = largeHeader ? 0 : 12;
    Bytes b;
    b.text("BM").u32(0).u32(0).u32(14 + infoSize + maskBytes);
    b.u32(infoSize).u32(uint32_t(row.size())).u32(1).u16(1).u16(32).u32(3);  // BI_BITFIELDS
    b.u32(0).u32(2835).u32(2835).u32(0).u32(0);
    if (largeHeader) {
        for (int c = 0; c < 4; c++) b.u32(masks[c]);
        b.zeros(infoSize - 56);
    } else {
        for (int c = 0; c < 3; c++) b.u32(masks[c]);
    }
    for (uint32_t pixel : row) b.u32(pixel);
    return b;
}

TEST(BMPReader, BitFieldMasksPlaceTheChannels) {
    const struct {
        const char* what;
        uint32_t masks[4];  // red, green, blue, alpha
        bool largeHeader;
        std::vector<uint32_t> row;
        Pixels pixels;
    } cases[] = {
        {"the usual blue-green-red-alpha order",
         {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
         true,
         {0x80112233},
         {0x11, 0x22, 0x33, 0x80}},
        {"red-green-blue-alpha bytes",
         {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
         true,
         {0x80112233},
         {0x33, 0x22, 0x11, 0x80}},
        {"masks after a 40-byte header, no alpha: opaque",
         {0xFF000000, 0xFF0000, 0xFF00, 0},
         false,
         {0x11223344, 0x55667788},
         {0x11, 0x22, 0x33, 255, 0x55, 0x66, 0x77, 255}},
        {"10-bit channels scale to 8 bits",
         {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
         true,
         {0xFFF00000 | (512u << 10) | 0},
         {255, 128, 0, 255}},
    };
    for (const auto& c : cases) {
        Image image;
        ASSERT_TRUE(load(image, "fields.bmp", bitFieldsBMP(c.masks, c.largeHeader, c.row)))
            << c.what << ": " << imageLastError();
        EXPECT_EQ(image.format, FORMAT_RGBA8) << c.what;
        EXPECT_EQ(pixelsOf(image), c.pixels) << c.what;
    }
}

TEST(BMPReader, RefusesBadFiles) {
    Bytes badSignature = bmpHeader(1, 1, 24);
    badSignature.data[1] = 'X';
    badSignature.zeros(3);
    const BadFile cases[] = {
        {"bad signature", badSignature},
        {"compressed 8-bit", bmpHeader(2, 2, 8, 1).zeros(1024 + 4)},
        {"16 bits per pixel", bmpHeader(2, 2, 16).zeros(8)},
        {"truncated rows", bmpHeader(4, 4, 24).zeros(47)},
        {"palette cut short", bmpHeader(4, 4, 8).zeros(500)},
        {"top-down (negative height)", bmpHeader(2, -2, 24).zeros(12)},
        {"huge size from a tiny file", bmpHeader(0x7FFFFFFF, 0x7FFFFFFF, 32).zeros(16)},
    };
    expectRefused("bad.bmp", cases);
}

TEST(PCXReader, EightBitRunsAndLiteralsThroughThePalette) {
    Bytes file = pcxHeader(5, 1, 8, 1);
    file.u8(0xC3).u8(0x05);  // three pixels of entry 5
    file.u8(0xBF);           // one literal pixel of entry 191
    file.u8(0xC0).u8(0x07);  // an empty run
    file.u8(0x02);
    file.u8(0x0C);  // the palette marker, never decoded
    for (int i = 0; i < 256; i++) file.u8(unsigned(i)).u8(unsigned(i + 1)).u8(unsigned(255 - i));
    Image image;
    ASSERT_TRUE(load(image, "runs.pcx", file)) << imageLastError();
    EXPECT_EQ(image.format, FORMAT_RGB8);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(pixelsOf(image), (Pixels{5, 6, 250, 5, 6, 250, 5, 6, 250, 191, 192, 64, 2, 3, 253}));
}

TEST(PCXReader, TwentyFourBitPlanesPerLine) {
    Bytes file = pcxHeader(2, 2, 8, 3);
    // Row 0: red plane 1 2, green 2 4 (a run of two 2s crosses from red into
    // green), blue 5 6; row 1: all 9.
    file.u8(1).u8(0xC2).u8(2);
    file.u8(4).u8(5).u8(6);
    file.u8(0xC6).u8(9);
    Image image;
    ASSERT_TRUE(load(image, "planes.pcx", file)) << imageLastError();
    EXPECT_EQ(pixelsOf(image), (Pixels{1, 2, 5, 2, 4, 6, 9, 9, 9, 9, 9, 9}));
}

// Writers pad each plane of a line to the header's bytes per line (an even
// number): 3 pixels wide, 4 bytes a line.
TEST(PCXReader, LinesArePaddedToTheBytesPerLine) {
    auto withBytesPerLine = [](Bytes header, unsigned bytesPerLine) {
        header.data[66] = (unsigned char)bytesPerLine;
        header.data[67] = (unsigned char)(bytesPerLine >> 8);
        return header;
    };
    Bytes eight = withBytesPerLine(pcxHeader(3, 2, 8, 1), 4);
    eight.u8(1).u8(2).u8(3).u8(0);  // row 0 and its padding
    eight.u8(4).u8(5).u8(6).u8(0);
    eight.u8(0x0C);
    for (int i = 0; i < 256; i++) eight.u8(unsigned(i)).u8(unsigned(i)).u8(unsigned(i));
    Image image;
    ASSERT_TRUE(load(image, "padded8.pcx", eight)) << imageLastError();
    EXPECT_EQ(pixelsOf(image), (Pixels{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}));

    Bytes planes = withBytesPerLine(pcxHeader(3, 1, 8, 3), 4);
    planes.u8(1).u8(2).u8(3).u8(0);  // red and its padding
    planes.u8(4).u8(5).u8(6).u8(0);  // green
    planes.u8(7).u8(8).u8(9).u8(0);  // blue
    ASSERT_TRUE(load(image, "padded24.pcx", planes)) << imageLastError();
    EXPECT_EQ(pixelsOf(image), (Pixels{1, 4, 7, 2, 5, 8, 3, 6, 9}));
}

TEST(PCXReader, RefusesBadFiles) {
    Bytes cut = pcxHeader(4, 4, 8, 3);
    cut.u8(0xC5).u8(1);
    Bytes huge = pcxHeader(65536, 65536, 8, 3);
    huge.u8(0xFF).u8(1).u8(0xFF).u8(1);
    const BadFile cases[] = {
        {"4 bits", pcxHeader(2, 2, 4, 1).zeros(800)},
        {"8 bits without room for a palette", pcxHeader(2, 2, 8, 1).zeros(100)},
        {"stream ends early", cut},
        {"65536 x 65536 from a few bytes", huge},
        {"header cut short", Bytes().zeros(100)},
    };
    expectRefused("bad.pcx", cases);
}

}  // namespace
