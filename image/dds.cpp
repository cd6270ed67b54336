// DDS reading and writing: the 128-byte DirectDraw surface header, the
// optional 20-byte DX10 header, then the pixels. Without the cube bit the
// file holds the levels in the order of the Image block; a cube map is
// face-major in the file (face 0 with all its levels, then face 1 ...) and
// level-major in memory.
#include "image/image_io.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The count includes the four-byte "DDS " mark, so the offsets below are measured from the start
// of the file.
constexpr int headerSize = 128;
constexpr int dx10HeaderSize = 20;

// Offsets into the header.
constexpr int offHeight = 12;
constexpr int offWidth = 16;
constexpr int offDepth = 24;
constexpr int offPitchOrLinearSize = 20;
constexpr int offMipCount = 28;
// The pixel format block starts here and takes 32 bytes: eight 4-byte fields from 76 to 104,
// ending where the caps begin at 108.
constexpr int offPixelFormatSize = 76;
constexpr int offPixelFormatFlags = 80;
constexpr int offFourCC = 84;
constexpr int offBitCount = 88;
constexpr int offRMask = 92;
constexpr int offGMask = 96;
constexpr int offBMask = 100;
constexpr int offAMask = 104;
constexpr int offCaps = 108;
constexpr int offCaps2 = 112;

constexpr uint32_t DDSD_CAPS_HEIGHT_WIDTH_PIXELFORMAT = 0x1007;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;
constexpr uint32_t DDSD_DEPTH = 0x800000;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_CUBEMAP_ALL_FACES = 0xFE00;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;

// The first character lands in the lowest byte, so the result equals what readLE32 gives for the
// same four bytes in a file: "DXT1" becomes 0x31545844. The uint8_t casts keep a char with its
// high bit set from sign-extending into the other bytes.
constexpr uint32_t fourCC(const char* code) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

constexpr uint32_t FOURCC_DX10 = fourCC("DX10");

// The formats DDS files carry here, and how the writer describes each. The
// reader takes the same set: by four-character code, or by the DXGI number
// of a DX10 header (the format table's, for every row), or by bit count and
// masks for the rows without a code.
struct PixelFormatDesc {
    FORMAT format;
    // Either fourCC is set and the bit count and masks are 0, or the other way round; DDPF_FOURCC
    // in flags tells which. Masks apply to the pixel read as a little-endian word, so a red mask
    // of 0xFF0000 puts red in the third byte and blue in the first.
    uint32_t flags, fourCC, bitCount, rMask, gMask, bMask, aMask;
};

// saveDDS finds its row by format, readDDS by code or DXGI number, so a format has one row here.
// Rows with FOURCC_DX10 share a code and can be told apart only by the DXGI number in the extra
// header.
const PixelFormatDesc pixelFormatDescs[] = {
    {FORMAT_R8, DDPF_LUMINANCE, 0, 8, 0xFF, 0, 0, 0},
    {FORMAT_RG8, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 0, 16, 0xFF, 0xFF00, 0xFF, 0xFF00},
    {FORMAT_RGB8, DDPF_RGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {FORMAT_RGBA8, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {FORMAT_R16, DDPF_LUMINANCE, 0, 16, 0xFFFF, 0, 0, 0},
    {FORMAT_RGB10A2, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {FORMAT_RG16, DDPF_FOURCC, 34, 0, 0, 0, 0, 0},
    {FORMAT_RGBA16, DDPF_FOURCC, 36, 0, 0, 0, 0, 0},
    {FORMAT_R16F, DDPF_FOURCC, 111, 0, 0, 0, 0, 0},
    {FORMAT_RG16F, DDPF_FOURCC, 112, 0, 0, 0, 0, 0},
    {FORMAT_RGBA16F, DDPF_FOURCC, 113, 0, 0, 0, 0, 0},
    {FORMAT_R32F, DDPF_FOURCC, 114, 0, 0, 0, 0, 0},
    {FORMAT_RG32F, DDPF_FOURCC, 115, 0, 0, 0, 0, 0},
    {FORMAT_RGBA32F, DDPF_FOURCC, 116, 0, 0, 0, 0, 0},
    {FORMAT_DXT1, DDPF_FOURCC, fourCC("DXT1"), 0, 0, 0, 0, 0},
    {FORMAT_DXT3, DDPF_FOURCC, fourCC("DXT3"), 0, 0, 0, 0, 0},
    {FORMAT_DXT5, DDPF_FOURCC, fourCC("DXT5"), 0, 0, 0, 0, 0},
    {FORMAT_ATI1N, DDPF_FOURCC, fourCC("ATI1"), 0, 0, 0, 0, 0},
    {FORMAT_ATI2N, DDPF_FOURCC, fourCC("ATI2"), 0, 0, 0, 0, 0},
    {FORMAT_RGB32F, DDPF_FOURCC, FOURCC_DX10, 0, 0, 0, 0, 0},
    {FORMAT_RGB9E5, DDPF_FOURCC, FOURCC_DX10, 0, 0, 0, 0, 0},
    {FORMAT_RG11B10F, DDPF_FOURCC, FOURCC_DX10, 0, 0, 0, 0, 0},
};

// Used when no four-character code matches. It decides from the bit count first and looks at masks
// only where several formats share a size; the pixel format flags are not consulted. Any other bit
// count gives FORMAT_NONE, which readDDS reports as unsupported.
FORMAT formatFromBitCount(const unsigned char* header) {
    uint32_t bitCount = readLE32(header + offBitCount);
    uint32_t rMask = readLE32(header + offRMask);
    uint32_t bMask = readLE32(header + offBMask);
    uint32_t aMask = readLE32(header + offAMask);
    switch (bitCount) {
    case 8: return FORMAT_R8;
    case 16:
        // The alpha mask separates RGBA4 and RG8, then a five-bit blue mask picks RGB565, and R16
        // is what remains. RGBA4 and RGB565 can only be read: they have no row in
        // pixelFormatDescs, so saveDDS refuses them.
        if (aMask == 0xF000) return FORMAT_RGBA4;
        if (aMask == 0xFF00) return FORMAT_RG8;
        if (bMask == 0x1F) return FORMAT_RGB565;
        return FORMAT_R16;
    case 24: return FORMAT_RGB8;
    case 32: return rMask == 0x3FF00000 ? FORMAT_RGB10A2 : FORMAT_RGBA8;
    default: return FORMAT_NONE;
    }
}

// Swaps bytes 0 and 2 of each pixel: the files hold blue first.
void swapRedBlue(unsigned char* pixels, size_t bytes, int pixelSize) {
    // The bound is on the third byte of the pixel, so a cut-off pixel at the end is never touched.
    // Bytes 10, 20, 30 become 30, 20, 10, and a fourth byte (alpha) stays put. A second call
    // restores the original, which is why reading and writing share this function.
    for (size_t i = 0; i + 2 < bytes; i += size_t(pixelSize)) {
        unsigned char red = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = red;
    }
}

const PixelFormatDesc* descWithFourCC(uint32_t code) {
    for (const PixelFormatDesc& entry : pixelFormatDescs) {
        // The flag test matters for code 0: rows described by masks also store 0 there, and
        // without the test the first of them, FORMAT_R8, would match every file that has no code.
        if ((entry.flags & DDPF_FOURCC) && entry.fourCC == code) return &entry;
    }
    return nullptr;
}

// DXGI number 0 means "none" in the format table and names nothing here.
const PixelFormatDesc* descWithDXGIFormat(uint32_t dxgi) {
    // FORMAT_RGB8 has 0 in the format table, so a search for 0 would wrongly return its row.
    if (dxgi == 0) return nullptr;
    for (const PixelFormatDesc& entry : pixelFormatDescs) {
        if (uint32_t(getDXGIFormat(entry.format)) == dxgi) return &entry;
    }
    return nullptr;
}

}  // namespace

// Validates the header, settles size, level count and format, and only then allocates and reads
// pixels. Fields of the image are filled along the way, so after a failure it may be half set;
// loadImage empties it then.
bool readDDS(Image& image, const char* fileName, unsigned int flags) {
    InputFile file(fileName);
    unsigned char header[headerSize];
    if (!readHeader(file, fileName, header, headerSize, "DDS")) return false;
    if (memcmp(header, "DDS ", 4) != 0) {
        setImageError(fileName, "not a DDS file");
        return false;
    }

    uint32_t width = readLE32(header + offWidth);
    uint32_t height = readLE32(header + offHeight);
    uint32_t fileDepth = readLE32(header + offDepth);
    uint32_t fileMipCount = readLE32(header + offMipCount);
    bool cube = (readLE32(header + offCaps2) & DDSCAPS2_CUBEMAP) != 0;
    // Zero is what saveDDS itself stores for a depth or level count of one.
    if (fileDepth == 0) fileDepth = 1;
    if (fileMipCount == 0) fileMipCount = 1;
    // The fields are unsigned 32-bit but Image holds ints, so larger values are refused before the
    // casts. A cube map's depth field is exempt because it is never used.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX || (!cube && fileDepth > INT32_MAX)) {
        setImageError(fileName, "invalid size %u x %u x %u", width, height, fileDepth);
        return false;
    }
    image.width = int(width);
    image.height = int(height);
    image.depth = cube ? 0 : int(fileDepth);

    // A count above the chain's length would let getPixels point past the
    // block; the levels a file claims beyond 1x1x1 do not exist.
    int chainLength = fullMipCount(image.width, image.height, image.depth);
    // An 8x4 picture has four levels (8x4, 4x2, 2x1, 1x1), so a claimed count of 10 becomes 4.
    // fileLevels is kept apart from mipCount because the cube branch must know how many levels to
    // skip.
    int fileLevels = fileMipCount > uint32_t(chainLength) ? chainLength : int(fileMipCount);
    image.mipCount = (flags & LOAD_FIRST_LEVEL_ONLY) ? 1 : fileLevels;

    uint32_t code = readLE32(header + offFourCC);
    FORMAT format = FORMAT_NONE;
    // The extra header lies between the main header and the pixels, so it has to be consumed here
    // even though just its first word is used. Cube and depth information comes from the main
    // header.
    if (code == FOURCC_DX10) {
        unsigned char dx10[dx10HeaderSize];
        if (!file.read(dx10, dx10HeaderSize)) {
            setImageError(fileName, "the file ends inside its DX10 header");
            return false;
        }
        uint32_t dxgi = readLE32(dx10);
        const PixelFormatDesc* desc = descWithDXGIFormat(dxgi);
        if (!desc) {
            setImageError(fileName, "unsupported DXGI format %u", dxgi);
            return false;
        }
        format = desc->format;
    } else {
        const PixelFormatDesc* desc = descWithFourCC(code);
        format = desc ? desc->format : formatFromBitCount(header);
        if (format == FORMAT_NONE) {
            setImageError(fileName, "unsupported pixel format (%u bits per pixel)", readLE32(header + offBitCount));
            return false;
        }
    }
    image.format = format;

    uint64_t bytes;
    if (!mipChainBytes(image.width, image.height, image.depth, format, 0, image.mipCount, &bytes)) {
        setImageError(fileName, "image too large");
        return false;
    }
    if (!checkDecodedSize(bytes, image.width, image.height, fileName)) return false;
    // Checked before allocating, so a short file cannot demand a large block.
    if (bytes > file.remaining()) {
        setImageError(fileName, "the file is truncated: its pixels need %llu bytes, it holds %llu",
                      (unsigned long long)bytes, (unsigned long long)file.remaining());
        return false;
    }
    if (!allocatePixels(image, bytes, fileName)) return false;

    bool complete = true;
    if (!cube) {
        complete = file.read(image.pixels, size_t(bytes));
    } else {
        uint64_t skipped = 0;
        if ((flags & LOAD_FIRST_LEVEL_ONLY) && fileLevels > 1) {
            // With depth 0 the chain size covers six faces, hence the division. A 4x4 RGBA8 cube
            // with three levels has 120 bytes in levels 1 and 2, so 20 are skipped after each
            // face.
            mipChainBytes(image.width, image.height, 0, format, 1, fileLevels - 1, &skipped);
            skipped /= 6;
        }
        for (int face = 0; face < 6 && complete; face++) {
            for (int level = 0; level < image.mipCount && complete; level++) {
                // Face-major file data is scattered into level-major memory. For a 4x4 RGBA8 cube,
                // level 0 takes 384 bytes, a face 64, and face 2 goes to offset 128 of that level.
                size_t faceSize = image.getMipChainSize(level, 1) / 6;
                complete = file.read(image.getPixels(level) + size_t(face) * faceSize, faceSize);
            }
            // The last face's remaining levels need not be in the file.
            if (complete && skipped && face < 5) complete = file.skip(skipped);
        }
    }
    if (!complete) {
        setImageError(fileName, "the file is truncated");
        return false;
    }

    // A blue mask of 0xFF means blue is the first byte in the file. Files with another mask, such
    // as red-first RGBA8, keep their byte order.
    if ((format == FORMAT_RGB8 || format == FORMAT_RGBA8) && readLE32(header + offBMask) == 0xFF) {
        swapRedBlue(image.pixels, size_t(bytes), getBytesPerPixel(format));
    }
    return true;
}

bool Image::saveDDS(const char* fileName) const {
    clearImageError();
    const PixelFormatDesc* desc = nullptr;
    for (const PixelFormatDesc& entry : pixelFormatDescs) {
        if (entry.format == format) desc = &entry;
    }
    if (!desc) {
        setImageError(fileName, "DDS files cannot hold format %d", int(format));
        return false;
    }
    // Depth 0 passes because it marks a cube map.
    if (!pixels || width <= 0 || height <= 0 || depth < 0 || mipCount <= 0) {
        setImageError(fileName, "the image is empty");
        return false;
    }

    // Zeroed, so fields not written below go out as 0. The last 20 bytes are written to the file
    // only for DX10 formats.
    unsigned char header[headerSize + dx10HeaderSize] = {};
    memcpy(header, "DDS ", 4);
    // The size field leaves out the four mark bytes: 128 - 4 = 124.
    writeLE32(header + 4, 124);
    uint32_t headerFlags = DDSD_CAPS_HEIGHT_WIDTH_PIXELFORMAT;
    if (mipCount > 1) headerFlags |= DDSD_MIPMAPCOUNT;
    if (depth > 1) headerFlags |= DDSD_DEPTH;
    // A block-compressed file says how many bytes its top level holds, as
    // readers of such files expect.
    if (isCompressedFormat(format)) {
        headerFlags |= DDSD_LINEARSIZE;
        // For a cube map this is the size of one face: an 8x8 DXT1 cube has 192 bytes in level 0
        // and stores 32.
        writeLE32(header + offPitchOrLinearSize, uint32_t(getMipChainSize(0, 1) / (depth == 0 ? 6 : 1)));
    }
    writeLE32(header + 8, headerFlags);
    writeLE32(header + offHeight, uint32_t(height));
    writeLE32(header + offWidth, uint32_t(width));
    writeLE32(header + offDepth, depth > 1 ? uint32_t(depth) : 0);
    writeLE32(header + offMipCount, mipCount > 1 ? uint32_t(mipCount) : 0);

    writeLE32(header + offPixelFormatSize, 32);
    writeLE32(header + offPixelFormatFlags, desc->flags);
    writeLE32(header + offFourCC, desc->fourCC);
    writeLE32(header + offBitCount, desc->bitCount);
    writeLE32(header + offRMask, desc->rMask);
    writeLE32(header + offGMask, desc->gMask);
    writeLE32(header + offBMask, desc->bMask);
    writeLE32(header + offAMask, desc->aMask);

    uint32_t caps = DDSCAPS_TEXTURE;
    if (mipCount > 1) caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    if (depth != 1) caps |= DDSCAPS_COMPLEX;
    writeLE32(header + offCaps, caps);
    // The cube value holds the cube bit 0x200 that readDDS tests plus the six face bits 0x400 to
    // 0x8000.
    uint32_t caps2 = depth > 1 ? DDSCAPS2_VOLUME : depth == 0 ? DDSCAPS2_CUBEMAP_ALL_FACES : 0;
    writeLE32(header + offCaps2, caps2);

    size_t headerBytes = headerSize;
    if (desc->fourCC == FOURCC_DX10) {
        unsigned char* dx10 = header + headerSize;
        writeLE32(dx10, uint32_t(getDXGIFormat(format)));
        // A cube map has depth 0 and so takes the same value as a 2D picture; the next word sets
        // it apart.
        uint32_t dimension = (depth == 1 && height == 1) ? 2 : depth > 1 ? 4 : 3;
        writeLE32(dx10 + 4, dimension);
        writeLE32(dx10 + 8, depth == 0 ? 4 : 0);
        writeLE32(dx10 + 12, 1);
        headerBytes += dx10HeaderSize;
    }

    const char* failure;
    FILE* file = createRegularFile(fileName, "wb", &failure);
    if (!file) {
        setImageError(fileName, "%s", failure);
        return false;
    }
    // The reason of the first write that fails (a full disk, a file size
    // limit), kept before the clean-up can change errno.
    int writeError = 0;
    bool written = fwrite(header, 1, headerBytes, file) == headerBytes;
    if (!written) writeError = errno;

    // Pieces of the block in file order; RGB8 and RGBA8 go out blue first,
    // through a copy so that the image itself never changes.
    int pixelSize = (format == FORMAT_RGB8 || format == FORMAT_RGBA8) ? getBytesPerPixel(format) : 0;
    unsigned char* scratch = nullptr;
    // Does nothing once a write has failed, so the loops below need no checks and the first error
    // is the one reported.
    auto writePiece = [&](const unsigned char* piece, size_t size) {
        if (!written || size == 0) return;
        if (!pixelSize) {
            written = fwrite(piece, 1, size, file) == size;
            if (!written) writeError = errno;
            return;
        }
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated; scratch must still point to it for the free below.
        unsigned char* copy = (unsigned char*)realloc(scratch, size);
        if (!copy) {
            written = false;
            writeError = ENOMEM;
            return;
        }
        scratch = copy;
        memcpy(scratch, piece, size);
        swapRedBlue(scratch, size, pixelSize);
        written = fwrite(scratch, 1, size, file) == size;
        if (!written) writeError = errno;
    };

    if (depth != 0) {
        // Memory and file order agree here, so the whole chain is one piece. Levels have no
        // padding between them, so the red-blue swap stays aligned across level boundaries.
        writePiece(pixels, getMipChainSize(0, mipCount));
    } else {
        for (int face = 0; face < 6; face++) {
            for (int level = 0; level < mipCount; level++) {
                size_t faceSize = getMipChainSize(level, 1) / 6;
                writePiece(getPixels(level) + size_t(face) * faceSize, faceSize);
            }
        }
    }
    ::free(scratch);
    // Closing flushes buffered bytes, so a full disk may show up only now. The file is closed
    // whether or not earlier writes worked, and an earlier error is kept.
    if (fclose(file) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        // Half a file would read back as a truncated image; leave none.
        remove(fileName);
        if (writeError)
            setImageError(fileName, "writing the file failed: %s", strerror(writeError));
        else
            setImageError(fileName, "writing the file failed");
        return false;
    }
    return true;
}
