/*
 * Manages the pixel block of an Image and picks the reader for a picture file. Sizes and offsets
 * all come from mipChainBytes, applied to the current width, height, depth and format, so those
 * fields must describe the block whenever pixels is set. create and loadImage drop the old picture
 * first and, on failure, leave the image empty through makeEmpty. loadFromMemory builds on create.
 */
#include "image/image.h"

#include "image/image_io.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// The state of a new Image, which a failed create or load leaves.
void makeEmpty(Image& image) {
    // free() leaves the other fields alone, so they are reset separately.
    image.free();
    image.width = image.height = image.depth = image.mipCount = image.extraSize = 0;
    image.format = FORMAT_NONE;
}

}  // namespace

Image::~Image() { free(); }

void Image::free() {
    ::free(pixels);
    ::free(extraData);
    // Nulling lets free() run again, as the destructor does after an explicit call.
    pixels = nullptr;
    extraData = nullptr;
}

unsigned char* Image::create(FORMAT newFormat, int newWidth, int newHeight) {
    free();
    width = newWidth;
    height = newHeight;
    depth = 1;
    mipCount = 1;
    format = newFormat;
    extraSize = 0;

    uint64_t bytes = 0;
    // The bytes-per-pixel test turns away FORMAT_NONE, the depth formats and values outside the
    // table, which all give 0.
    bool valid = newWidth > 0 && newHeight > 0 && getBytesPerPixel(newFormat) > 0 &&
                 mipChainBytes(newWidth, newHeight, 1, newFormat, 0, 1, &bytes);
    if (!valid) {
        setImageError(nullptr, "cannot create a %d x %d image of format %d", newWidth, newHeight, int(newFormat));
    }
    if (!valid || !allocatePixels(*this, bytes, nullptr)) {
        makeEmpty(*this);
        return nullptr;
    }
    return pixels;
}

bool Image::loadFromMemory(const void* source, FORMAT newFormat, int newWidth, int newHeight) {
    // create releases the old block before the copy, so `source` must not point into this image's
    // own pixels.
    if (!create(newFormat, newWidth, newHeight)) return false;
    memcpy(pixels, source, getMipChainSize(0, 1));
    return true;
}

unsigned char* Image::getPixels(int level) const {
    if (level < 0 || level >= mipCount || !pixels) return nullptr;
    // The offset is the size of all levels before this one: for 4x4 RGBA8, level 2 starts at 64 +
    // 16 = 80.
    return pixels + getMipChainSize(0, level);
}

size_t Image::getMipChainSize(int firstLevel, int levelCount, FORMAT forFormat) const {
    uint64_t bytes;
    if (!mipChainBytes(width, height, depth, forFormat == FORMAT_NONE ? format : forFormat, firstLevel, levelCount,
                       &bytes)) {
        return SIZE_MAX;  // only for sizes no block can have
    }
    return size_t(bytes);
}

size_t Image::getPixelCount(int levelCount) const {
    // The chain size of a one-byte format is its pixel count.
    uint64_t count;
    if (!mipChainBytes(width, height, depth, FORMAT_R8, 0, levelCount, &count)) return SIZE_MAX;
    return size_t(count);
}

bool Image::loadImage(const char* fileName, unsigned int flags) {
    makeEmpty(*this);
    clearImageError();

    // The extension is that of the file's own name: a dot in a folder name
    // does not count.
    const char* baseName = strrchr(fileName, '/');
    // For "maps.v2/wall" the search starts at "wall" and finds no extension; over the full path it
    // would find ".v2/wall".
    const char* extension = strrchr(baseName ? baseName + 1 : fileName, '.');
    bool loaded = false;
    if (isFolder(fileName)) {
        setImageError(fileName, "a folder, not a picture");
    } else if (!extension) {
        setImageError(fileName, "the file name has no extension");
    } else if (strcasecmp(extension, ".krin") == 0) {
        loaded = readKRIN(*this, fileName);
    } else if (strcasecmp(extension, ".dds") == 0) {
        loaded = readDDS(*this, fileName, flags);
    } else if (strcasecmp(extension, ".hdr") == 0) {
        loaded = readHDR(*this, fileName);
    } else if (strcasecmp(extension, ".jpg") == 0 || strcasecmp(extension, ".jpeg") == 0) {
        loaded = readJPEG(*this, fileName);
    } else if (strcasecmp(extension, ".tga") == 0) {
        loaded = readTGA(*this, fileName);
    } else if (strcasecmp(extension, ".bmp") == 0) {
        loaded = readBMP(*this, fileName);
    } else if (strcasecmp(extension, ".pcx") == 0) {
        loaded = readPCX(*this, fileName);
    } else if (strcasecmp(extension, ".png") == 0) {
        loaded = readPNG(*this, fileName);
    } else {
        setImageError(fileName, "unknown image file type \"%s\"", extension);
    }

    // A reader can fail after setting fields or allocating pixels, so the cleanup happens here for
    // all of them.
    if (!loaded) makeEmpty(*this);
    return loaded;
}
