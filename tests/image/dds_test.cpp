// DDS: writer header fields, round trips of every format the writer takes,
// cube maps face-major in the file, and files the reader must refuse.
#include "image/image.h"
#include "tests/image/fixtures.h"
#include "tests/image/refused_files.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <string.h>

namespace {

// Reads a little-endian 32-bit value byte by byte, so neither the host's byte order nor alignment
// matters. Offsets count from the start of the file, including the 4-byte magic. There is no
// bounds check; callers first make sure the file is long enough.
uint32_t field(const Bytes& file, size_t offset) {
    const unsigned char* p = file.data.data() + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Fills a whole chain with a byte pattern that differs per byte.
void makeImage(Image& image, FORMAT format, int width, int height, int depth, int mipCount, unsigned seed = 1) {
    // Releases what the image held before, since its pointer is overwritten below.
    image.free();
    image.format = format;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.mipCount = mipCount;
    // The size is worked out from the fields just set, so it can only be asked for after them.
    // With depth 0 it covers six faces per level.
    size_t size = image.getMipChainSize(0, mipCount);
    image.pixels = (unsigned char*)malloc(size);
    // i * 7 alone repeats every 256 bytes; adding i / 251 shifts the later blocks. Byte 0 is seed
    // and byte 256 is seed + 1, so swapped levels or faces are noticed.
    for (size_t i = 0; i < size; i++) image.pixels[i] = (unsigned char)(i * 7 + seed + i / 251);
}

// Saves the image under a scratch name and returns the path. It uses EXPECT because ASSERT needs a
// function returning void; after a failed save the path is still returned and the caller's own
// checks run on.
std::string saved(const Image& image, const char* name) {
    std::string path = scratchPath(name);
    EXPECT_TRUE(image.saveDDS(path.c_str())) << imageLastError();
    return path;
}

// A 128-byte header with the given pixel format fields, then `payload` bytes.
Bytes ddsFile(int width, int height, uint32_t fourCC, uint32_t bitCount, uint32_t rMask, uint32_t bMask, uint32_t aMask,
              size_t payload) {
    Bytes b;
    // Height comes before width. The three zeros are the linear size, the depth and the mip count;
    // the last lies at offset 28, where some tests patch it afterwards.
    b.text("DDS ").u32(124).u32(0x1007).u32(uint32_t(height)).u32(uint32_t(width)).u32(0).u32(0).u32(0).zeros(44);
    // The pixel format block starts at offset 76. Its flag is 4 when a four-character code is
    // given and 0x40 when the masks count. The green mask is written as 0, so the reader has to
    // manage with red, blue and alpha.
    b.u32(32).u32(fourCC ? 4 : 0x40).u32(fourCC).u32(bitCount).u32(rMask).u32(0).u32(bMask).u32(aMask);
    b.u32(0x1000).u32(0).zeros(12);
    // The payload may be shorter or longer than the header promises; tests use this for truncated
    // files and for pixels appended by hand.
    for (size_t i = 0; i < payload; i++) b.u8(unsigned(i * 13 + 5));
    return b;
}

TEST(DDSWriter, RoundTripsEveryWritableFormat) {
    const FORMAT formats[] = {FORMAT_R8,      FORMAT_RG8,     FORMAT_RGB8,   FORMAT_RGBA8,   FORMAT_R16,
                              FORMAT_RGB10A2, FORMAT_RG16,    FORMAT_RGBA16, FORMAT_R16F,    FORMAT_RG16F,
                              FORMAT_RGBA16F, FORMAT_R32F,    FORMAT_RG32F,  FORMAT_RGBA32F, FORMAT_DXT1,
                              FORMAT_DXT3,    FORMAT_DXT5,    FORMAT_ATI1N,  FORMAT_ATI2N,   FORMAT_RGB32F,
                              FORMAT_RGB9E5,  FORMAT_RG11B10F};
    // 2D with mips, a volume with mips, a cube with mips.
    const int shapes[][4] = {{16, 8, 1, 4}, {8, 8, 4, 3}, {8, 8, 0, 4}};
    for (FORMAT format : formats) {
        // The shapes go down to levels of 2x1 and 1x1, smaller than a 4x4 block, where the
        // block-compressed formats must still store a whole block.
        for (const int* shape : shapes) {
            Image image;
            makeImage(image, format, shape[0], shape[1], shape[2], shape[3]);
            size_t size = image.getMipChainSize(0, image.mipCount);
            // The file may order channels and cube faces differently from memory. The copy proves
            // that saving leaves the caller's pixels alone, and it is the reference for the
            // reloaded ones.
            std::vector<unsigned char> before(image.pixels, image.pixels + size);
            std::string path = saved(image, "roundtrip.dds");
            EXPECT_EQ(memcmp(image.pixels, before.data(), size), 0) << "saveDDS changed the image, format " << format;

            Image loaded;
            ASSERT_TRUE(loaded.loadImage(path.c_str())) << imageLastError();
            EXPECT_EQ(loaded.format, format);
            EXPECT_EQ(loaded.width, shape[0]);
            EXPECT_EQ(loaded.height, shape[1]);
            EXPECT_EQ(loaded.depth, shape[2]);
            EXPECT_EQ(loaded.mipCount, shape[3]);
            EXPECT_EQ(memcmp(loaded.pixels, before.data(), size), 0) << "format " << format << " depth " << shape[2];
        }
    }
}

TEST(DDSWriter, HeaderFieldsFollowTheImage) {
    struct Case {
        const char* what;
        FORMAT format;
        int width, height, depth, mipCount;
        // Flags start from 0x1007 and gain 0x20000 for mips, 0x80000 for a linear size and
        // 0x800000 for depth. Caps start from 0x1000 and gain 0x8 for volumes and 0x400008 for mip
        // chains; caps2 is 0xFE00 for a cube with six faces, 0x200000 for a volume. The mip field
        // stays 0 for a single level. A 10x6 DXT1 image has 3 x 2 blocks of 8 bytes, hence 48.
        uint32_t flags, linearSize, caps, caps2, depthField, mipField, pfFlags, fourCC, bitCount;
    };
    // Block-compressed files give the bytes of their top level (one face).
    const Case cases[] = {
        {"256x256 RGBA8, 9 levels", FORMAT_RGBA8, 256, 256, 1, 9, 0x21007, 0, 0x401008, 0, 0, 9, 0x41, 0, 32},
        {"64x64 DXT5 cube, 7 levels", FORMAT_DXT5, 64, 64, 0, 7, 0xA1007, 4096, 0x401008, 0xFE00, 0, 7, 4, 0x35545844,
         0},
        {"10x6 DXT1", FORMAT_DXT1, 10, 6, 1, 1, 0x81007, 48, 0x1000, 0, 0, 0, 4, 0x31545844, 0},
        {"32x32x8 RGBA16F volume", FORMAT_RGBA16F, 32, 32, 8, 1, 0x801007, 0, 0x1008, 0x200000, 8, 0, 4, 113, 0},
        {"RGB10A2", FORMAT_RGB10A2, 4, 4, 1, 1, 0x1007, 0, 0x1000, 0, 0, 0, 0x41, 0, 32},
        {"R8 luminance", FORMAT_R8, 4, 4, 1, 1, 0x1007, 0, 0x1000, 0, 0, 0, 0x20000, 0, 8},
    };
    for (const Case& c : cases) {
        Image image;
        makeImage(image, c.format, c.width, c.height, c.depth, c.mipCount);
        Bytes file = readFile(saved(image, "header.dds"));
        // Must stop the test on failure: the field reads below reach up to offset 115 without
        // checking.
        ASSERT_GE(file.size(), 128u) << c.what;
        EXPECT_EQ(memcmp(file.data.data(), "DDS ", 4), 0);
        EXPECT_EQ(field(file, 4), 124u);
        EXPECT_EQ(field(file, 8), c.flags) << c.what;
        EXPECT_EQ(field(file, 12), uint32_t(c.height));
        EXPECT_EQ(field(file, 16), uint32_t(c.width));
        EXPECT_EQ(field(file, 20), c.linearSize) << c.what;
        EXPECT_EQ(field(file, 24), c.depthField) << c.what;
        EXPECT_EQ(field(file, 28), c.mipField) << c.what;
        EXPECT_EQ(field(file, 76), 32u);
        EXPECT_EQ(field(file, 80), c.pfFlags) << c.what;
        EXPECT_EQ(field(file, 84), c.fourCC) << c.what;
        EXPECT_EQ(field(file, 88), c.bitCount) << c.what;
        EXPECT_EQ(field(file, 108), c.caps) << c.what;
        EXPECT_EQ(field(file, 112), c.caps2) << c.what;
        // The pixels follow the 128 bytes directly, so none of these formats may get the
        // additional DX10 header.
        EXPECT_EQ(file.size(), 128 + image.getMipChainSize(0, c.mipCount)) << c.what;
    }
}

TEST(DDSWriter, RGB10A2MasksAndBlueFirstRGB8) {
    Image packed;
    makeImage(packed, FORMAT_RGB10A2, 2, 2, 1, 1);
    Bytes file = readFile(saved(packed, "rgb10a2.dds"));
    // Offsets 92 to 104 hold the red, green, blue and alpha masks. Together the four cover all 32
    // bits without overlap.
    EXPECT_EQ(field(file, 92), 0x3FF00000u);
    EXPECT_EQ(field(file, 96), 0xFFC00u);
    EXPECT_EQ(field(file, 100), 0x3FFu);
    EXPECT_EQ(field(file, 104), 0xC0000000u);

    Image rgb;
    const unsigned char pixel[3] = {10, 20, 30};
    ASSERT_TRUE(rgb.loadFromMemory(pixel, FORMAT_RGB8, 1, 1));
    file = readFile(saved(rgb, "rgb8.dds"));
    // 128 header bytes and 3 for the pixel: rows are not padded to a multiple of 4.
    ASSERT_EQ(file.size(), 131u);
    EXPECT_EQ(file.data[128], 30);  // blue first
    EXPECT_EQ(file.data[129], 20);
    EXPECT_EQ(file.data[130], 10);
    // The swap to blue first concerns the file only; the image in memory stays red first.
    EXPECT_EQ(rgb.pixels[0], 10);
}

TEST(DDSWriter, DX10HeaderForFormatsWithoutALegacyCode) {
    struct Case {
        FORMAT format;
        int width, height, depth;
        // These are fields of the additional header: the DXGI format number, the dimension (2 for
        // 1D, 3 for 2D, 4 for a volume) and the misc flags, where 4 marks a cube. An image one
        // pixel high, 256x1, is written as 1D.
        uint32_t dxgi, dimension, misc;
    };
    const Case cases[] = {
        {FORMAT_RGB32F, 4, 4, 1, 6, 3, 0},
        {FORMAT_RGB32F, 256, 1, 1, 6, 2, 0},
        {FORMAT_RGB9E5, 4, 4, 4, 67, 4, 0},
        {FORMAT_RG11B10F, 4, 4, 0, 26, 3, 4},
    };
    for (const Case& c : cases) {
        Image image;
        makeImage(image, c.format, c.width, c.height, c.depth, 1);
        Bytes file = readFile(saved(image, "dx10.dds"));
        // 128 bytes plus the 20 of the DX10 header, which the reads below need.
        ASSERT_GE(file.size(), 148u);
        EXPECT_EQ(field(file, 84), 0x30315844u);  // "DX10"
        EXPECT_EQ(field(file, 128), c.dxgi);
        EXPECT_EQ(field(file, 132), c.dimension) << c.format << " " << c.width << "x" << c.height;
        EXPECT_EQ(field(file, 136), c.misc);
        // The array size stays 1 for the cube too, since it counts whole cubes and not their six
        // faces.
        EXPECT_EQ(field(file, 140), 1u);
    }
}

TEST(DDSWriter, RefusesFormatsItCannotCarryBeforeCreatingAFile) {
    const FORMAT formats[] = {FORMAT_RGBA4, FORMAT_RGB565, FORMAT_RGBE8, FORMAT_RGB16, FORMAT_RG32UI};
    for (FORMAT format : formats) {
        Image image;
        // The image is complete and has pixels, so the format is the only reason left for the
        // refusal.
        makeImage(image, format, 4, 4, 1, 1);
        std::string path = scratchPath("refused.dds");
        EXPECT_FALSE(image.saveDDS(path.c_str())) << format;
        // The format has to be checked before the file is opened for writing, or an empty file
        // would be left at the path.
        EXPECT_FALSE(fileExists(path)) << format;
    }
    // An image that was never filled has nothing to write and must be refused as well.
    Image empty;
    EXPECT_FALSE(empty.saveDDS(scratchPath("empty.dds").c_str()));
}

TEST(DDSWriter, UnwritablePathFails) {
    Image image;
    makeImage(image, FORMAT_RGBA8, 4, 4, 1, 1);
    // The parent folder does not exist, so the failure comes from creating the file and not from
    // the format, which RoundTripsEveryWritableFormat shows to be writable.
    EXPECT_FALSE(image.saveDDS(scratchPath("no-such-folder/x.dds").c_str()));
    EXPECT_NE(strstr(imageLastError(), "cannot create"), nullptr) << imageLastError();
}

// A write cut short (here by the file size limit, as a full disk would) says
// why, and leaves no truncated file behind.
TEST(DDSWriter, AWriteCutShortNamesTheReasonAndLeavesNoFile) {
    Image image;
    makeImage(image, FORMAT_RGBA8, 64, 64, 1, 1);
    const std::string path = scratchPath("cut-short.dds");
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so even an unprivileged
    // process can raise the soft one again afterwards.
    struct rlimit limited = before;
    limited.rlim_cur = 4096;  // the header fits, the 16 KiB of texels do not
    // Passing the limit raises SIGXFSZ, which by default ends the process. With the signal ignored
    // the write fails with EFBIG instead, so this must come before the limit is set.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked only after the limit and the signal handler are restored, so
    // that the test's own output and later tests are not affected. This local hides the helper
    // function of the same name.
    const bool saved = image.saveDDS(path.c_str());
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    // The message must carry the system's text for EFBIG, so the write's error has to outlast the
    // removal of the partial file.
    EXPECT_NE(strstr(imageLastError(), strerror(EFBIG)), nullptr) << imageLastError();
    EXPECT_FALSE(fileExists(path));
}

// The file is face-major; memory is level-major with six faces per level.
TEST(DDSCube, FileIsFaceMajorAndFirstLevelOnlyTakesLevelZeroOfEachFace) {
    Image cube;
    makeImage(cube, FORMAT_DXT5, 64, 64, 0, 7);
    Bytes file = readFile(saved(cube, "cube.dds"));
    ASSERT_EQ(file.size(), 128 + cube.getMipChainSize(0, 7));

    // Walk the file face by face and compare with each face of each level.
    size_t offset = 128;
    for (int face = 0; face < 6; face++) {
        for (int level = 0; level < 7; level++) {
            // The size of one level includes all six faces, hence the division. A DXT5 face takes
            // 4096 bytes at level 0 and 16 at each of the last three levels, where one block is
            // the minimum.
            size_t faceSize = cube.getMipChainSize(level, 1) / 6;
            // The file offset simply runs on, while the memory address jumps between levels; the
            // two orders meet only in this comparison.
            EXPECT_EQ(memcmp(file.data.data() + offset, cube.getPixels(level) + face * faceSize, faceSize), 0)
                << "face " << face << " level " << level;
            offset += faceSize;
        }
    }

    Image first;
    // The top levels are not adjacent in the file. A whole face takes 5488 bytes here, so the
    // second face's level 0 starts at 128 + 5488 = 5616, and the reader has to skip the first
    // face's smaller levels to get there.
    ASSERT_TRUE(first.loadImage(scratchPath("cube.dds").c_str(), LOAD_FIRST_LEVEL_ONLY)) << imageLastError();
    EXPECT_EQ(first.depth, 0);
    EXPECT_EQ(first.mipCount, 1);
    EXPECT_EQ(first.width, 64);
    ASSERT_EQ(first.getMipChainSize(0, 1), cube.getMipChainSize(0, 1));
    EXPECT_EQ(memcmp(first.pixels, cube.pixels, cube.getMipChainSize(0, 1)), 0);
}

TEST(DDSReader, FirstLevelOnlyOfAPlainChain) {
    Image image;
    makeImage(image, FORMAT_RGBA8, 256, 256, 1, 9);
    std::string path = saved(image, "chain.dds");
    Image first;
    // Without faces, level 0 is simply the first 256 x 256 x 4 bytes after the header, and the
    // remaining 8 levels are ignored.
    ASSERT_TRUE(first.loadImage(path.c_str(), LOAD_FIRST_LEVEL_ONLY));
    EXPECT_EQ(first.mipCount, 1);
    EXPECT_EQ(memcmp(first.pixels, image.pixels, 256 * 256 * 4), 0);
}

TEST(DDSReader, FormatFromBitCountAndMasks) {
    struct Case {
        const char* what;
        // With no four-character code the reader must tell formats apart by these numbers alone.
        // At 16 bits the alpha mask separates RGBA4 from RG8, and without alpha the blue mask
        // separates RGB565 from R16.
        uint32_t bitCount, rMask, bMask, aMask;
        FORMAT format;
    };
    const Case cases[] = {
        {"8 bits", 8, 0xFF, 0, 0, FORMAT_R8},
        {"16 bits, A mask 0xF000", 16, 0xF00, 0xF, 0xF000, FORMAT_RGBA4},
        {"16 bits, A mask 0xFF00", 16, 0xFF, 0xFF, 0xFF00, FORMAT_RG8},
        {"16 bits, B mask 0x1F", 16, 0xF800, 0x1F, 0, FORMAT_RGB565},
        {"16 bits, B mask 0", 16, 0xFFFF, 0, 0, FORMAT_R16},
        {"24 bits", 24, 0xFF0000, 0xFF, 0, FORMAT_RGB8},
        {"32 bits, R mask 0x3FF00000", 32, 0x3FF00000, 0x3FF, 0xC0000000, FORMAT_RGB10A2},
        {"32 bits otherwise", 32, 0xFF, 0xFF0000, 0xFF000000, FORMAT_RGBA8},
    };
    for (const Case& c : cases) {
        std::string path = scratchPath("masks.dds");
        // Sixteen bytes are exactly enough for 2x2 pixels of 32 bits. The smaller formats leave
        // bytes over, which the reader must accept.
        ASSERT_TRUE(writeFile(path, ddsFile(2, 2, 0, c.bitCount, c.rMask, c.bMask, c.aMask, 16)));
        Image image;
        ASSERT_TRUE(image.loadImage(path.c_str())) << c.what << ": " << imageLastError();
        EXPECT_EQ(image.format, c.format) << c.what;
    }
}

TEST(DDSReader, BlueFirstFilesBecomeRedFirst) {
    std::string path = scratchPath("bgr.dds");
    // No payload is generated; the one pixel is appended by hand so that its byte order is known.
    // A red mask of 0xFF0000 means that blue is the first byte.
    Bytes file = ddsFile(1, 1, 0, 24, 0xFF0000, 0xFF, 0, 0);
    file.u8(30).u8(20).u8(10);
    ASSERT_TRUE(writeFile(path, file));
    Image image;
    ASSERT_TRUE(image.loadImage(path.c_str()));
    EXPECT_EQ(image.pixels[0], 10);
    EXPECT_EQ(image.pixels[1], 20);
    EXPECT_EQ(image.pixels[2], 30);

    // Red-first masks: taken as they are.
    file = ddsFile(1, 1, 0, 24, 0xFF, 0xFF0000, 0, 0);
    file.u8(30).u8(20).u8(10);
    ASSERT_TRUE(writeFile(path, file));
    // Loads into an image that already holds the first file's pixels, so the earlier contents must
    // be replaced.
    ASSERT_TRUE(image.loadImage(path.c_str()));
    EXPECT_EQ(image.pixels[0], 30);
}

// A 4x4 file with a DX10 header naming `dxgi`, and room for any format's pixels.
Bytes dx10File(uint32_t dxgi) {
    Bytes b = ddsFile(4, 4, 0x30315844, 0, 0, 0, 0, 0);
    // The five values are the format, dimension 3 (2D), no misc flags, an array size of 1 and a
    // last field of 0. The largest format tried, RGBA32F, needs 4 x 4 x 16 = 256 bytes, so the
    // pixels are never what is lacking.
    b.u32(dxgi).u32(3).u32(0).u32(1).u32(0).zeros(256);
    return b;
}

TEST(DDSReader, DX10FormatNumbers) {
    // These are DXGI format numbers, and the block-compressed ones must map to the same formats as
    // the older codes: 71 is BC1, loaded as DXT1, and 83 is BC5, loaded as ATI2N.
    const std::pair<uint32_t, FORMAT> cases[] = {
        {2, FORMAT_RGBA32F}, {11, FORMAT_RGBA16}, {24, FORMAT_RGB10A2}, {28, FORMAT_RGBA8},
        {49, FORMAT_RG8},    {61, FORMAT_R8},     {71, FORMAT_DXT1},    {83, FORMAT_ATI2N},
    };
    for (const auto& c : cases) {
        std::string path = scratchPath("dx10.dds");
        ASSERT_TRUE(writeFile(path, dx10File(c.first)));
        Image image;
        ASSERT_TRUE(image.loadImage(path.c_str())) << c.first << ": " << imageLastError();
        EXPECT_EQ(image.format, c.second) << c.first;
    }
}

TEST(DDSReader, RefusesBadFiles) {
    Bytes dx10Cut = ddsFile(4, 4, 0x30315844, 0, 0, 0, 0, 0);
    // Format 28 is accepted when the header is complete, so the refusal must come from the missing
    // 16 of its 20 bytes.
    dx10Cut.u32(28);
    Bytes badMagic = ddsFile(2, 2, 0, 32, 0xFF, 0xFF0000, 0, 16);
    // Replaces the space that ends "DDS "; the rest of the file stays valid, so the magic alone
    // decides.
    badMagic.data[3] = 'X';
    Bytes hugeMips = ddsFile(65536, 65536, 0, 32, 0xFF, 0xFF0000, 0, 64);
    // Sets the low byte of the mip count to 255. At level 0 the claim is already 2^32 pixels, a
    // number that wraps to 0 in 32 bits, so the size has to be worked out in a wider type or
    // bounded first.
    hugeMips.data[28] = 0xFF;
    // Most cases differ from a loadable file in one respect. The truncated one has 63 of the 64
    // bytes it needs, and a width of -1 is stored as 0xFFFFFFFF, which does not fit in an int.
    const BadFile cases[] = {
        {"DX10 with dxgiFormat 87 (B8G8R8A8_UNORM)", dx10File(87)},
        {"DX10 with dxgiFormat 0", dx10File(0)},
        {"DX10 with a signed-integer format", dx10File(14)},
        {"DX10 header cut short", dx10Cut},
        {"bad magic", badMagic},
        {"short header", Bytes().text("DDS ").zeros(20)},
        {"unlisted bit count", ddsFile(2, 2, 0, 12, 0, 0, 0, 16)},
        {"truncated pixels", ddsFile(4, 4, 0, 32, 0xFF, 0xFF0000, 0, 63)},
        {"zero width", ddsFile(0, 4, 0, 32, 0xFF, 0xFF0000, 0, 64)},
        {"size beyond int", ddsFile(-1, 4, 0, 32, 0xFF, 0xFF0000, 0, 64)},
        {"65536 x 65536 claimed by a tiny file", hugeMips},
    };
    expectRefused("bad.dds", cases);
}

TEST(DDSReader, MipCountBeyondTheChainIsCutToTheChain) {
    std::string path = scratchPath("mips.dds");
    // The payload is exactly the three real levels, 84 bytes. A reader that believed the count of
    // 12 set below would look for pixels that are not there.
    Bytes file = ddsFile(4, 4, 0, 32, 0xFF, 0xFF0000, 0, (16 + 4 + 1) * 4);
    file.data[28] = 12;  // a 4x4 chain has 3 levels
    ASSERT_TRUE(writeFile(path, file));
    Image image;
    ASSERT_TRUE(image.loadImage(path.c_str())) << imageLastError();
    EXPECT_EQ(image.mipCount, 3);
    EXPECT_NE(image.getPixels(2), nullptr);
    // Levels are numbered from 0, so level 3 is the first one past the end and getPixels answers
    // with null.
    EXPECT_EQ(image.getPixels(3), nullptr);
}

}  // namespace
