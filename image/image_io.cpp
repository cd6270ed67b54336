/*
 * Gives the image readers their common ground: a per-thread error text, overflow-checked size
 * arithmetic, pixel block allocation and a bounds-aware file wrapper. A size goes through
 * mipChainBytes, then checkDecodedSize, and only then to the allocator; allocate2D runs that whole
 * path for a single-level picture. The size arithmetic and the InputFile methods report failure
 * only by their result, so their callers supply the message. The checking and allocating functions
 * set it themselves.
 */
#include "image/image_io.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
thread_local char lastError[512];
}

const char* imageLastError() { return lastError; }

void clearImageError() { lastError[0] = '\0'; }

void setImageError(const char* fileName, const char* format, ...) {
    // Formatted first and cut to 255 characters, so at least 254 remain for the name. With a
    // 20-character reason, room is 512 - 20 - 3 = 489 (the 3 covers ": " and the terminator), and
    // a longer path keeps its last 486 characters after the dots.
    char reason[256];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof(reason), format, args);
    va_end(args);
    // The reason always fits: a path too long for the rest of the buffer
    // keeps its end (the file's own name) behind "...".
    const char* name = fileName ? fileName : "(image)";
    size_t room = sizeof(lastError) - strlen(reason) - sizeof(": ");
    size_t nameLength = strlen(name);
    if (nameLength > room) {
        snprintf(lastError, sizeof(lastError), "...%s: %s", name + nameLength - (room - 3), reason);
    } else {
        snprintf(lastError, sizeof(lastError), "%s: %s", name, reason);
    }
}

bool checkDecodedSize(uint64_t bytes, int64_t width, int64_t height, const char* fileName) {
    if (bytes <= maxDecodedImageBytes) return true;
    setImageError(fileName, "%lld x %lld is too large: %llu MiB decoded, more than the %llu MiB limit",
                  (long long)width, (long long)height, (unsigned long long)(bytes >> 20),
                  (unsigned long long)(maxDecodedImageBytes >> 20));
    return false;
}

bool mipChainBytes(int width, int height, int depth, FORMAT format, int firstLevel, int levelCount, uint64_t* bytes) {
    *bytes = 0;
    // An empty range of levels is a success with 0 bytes.
    if (firstLevel < 0 || levelCount <= 0) return true;
    // Shifting a 64-bit value by 64 or more is undefined; 32-bit dimensions reach zero long before
    // 63.
    int shift = firstLevel > 63 ? 63 : firstLevel;
    bool compressed = isCompressedFormat(format);
    uint64_t w = uint64_t(uint32_t(width)) >> shift;
    uint64_t h = uint64_t(uint32_t(height)) >> shift;
    uint64_t d = uint64_t(uint32_t(depth)) >> shift;
    // No side shrinks below 1. This also turns the depth 0 of a cube map into one layer; the faces
    // are multiplied in at the end.
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    if (d == 0) d = 1;

    uint64_t units = 0;  // pixels, or 4x4 blocks
    for (int level = 0; level < levelCount; level++) {
        uint64_t levelUnits;
        if (compressed) {
            // Partial blocks count whole: 5 x 5 pixels take 2 x 2 blocks, and 1 x 1 still takes
            // one.
            if (!multiplyBytes((w + 3) >> 2, (h + 3) >> 2, &levelUnits)) return false;
        } else {
            if (!multiplyBytes(w, h, &levelUnits)) return false;
        }
        if (!multiplyBytes(levelUnits, d, &levelUnits)) return false;
        if (__builtin_add_overflow(units, levelUnits, &units)) return false;
        // True once all three sides are 1, so a levelCount beyond the chain adds nothing: 4 x 2 x
        // 1 with ten levels gives 8 + 2 + 1 = 11 units.
        if ((w >> 1) + (h >> 1) + (d >> 1) == 0) break;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
        d = d > 1 ? d >> 1 : 1;
    }
    uint64_t size;
    if (!multiplyBytes(units, uint64_t(getBytesPerPixel(format)), &size)) return false;
    if (depth == 0 && !multiplyBytes(size, 6, &size)) return false;
    *bytes = size;
    return true;
}

int fullMipCount(int width, int height, int depth) {
    uint32_t largest = uint32_t(width);
    if (uint32_t(height) > largest) largest = uint32_t(height);
    if (uint32_t(depth) > largest) largest = uint32_t(depth);
    int count = 1;
    // Halving rounds down, as in mipChainBytes: 5, 2, 1 makes three levels.
    while (largest > 1) {
        largest >>= 1;
        count++;
    }
    return count;
}

unsigned char* allocateBlock(uint64_t bytes, const char* fileName) {
    if (bytes > SIZE_MAX) {
        setImageError(fileName, "image too large");
        return nullptr;
    }
    // Large blocks are written once, right after allocation, by the decoders;
    // on huge pages that costs a few page faults instead of one per 4 KiB,
    // which is a good part of the time of a 4096 x 4096 JPEG.
    constexpr size_t hugePage = size_t(2) << 20;
    void* block = nullptr;
    if (bytes >= 4 * hugePage) {
        if (posix_memalign(&block, hugePage, size_t(bytes)) == 0) {
            // Advises whole huge pages only: of a 9 MiB block, the first 8 MiB. The result is
            // ignored because this is a hint, and the block is usable either way.
            madvise(block, size_t(bytes) & ~(hugePage - 1), MADV_HUGEPAGE);
        } else {
            block = nullptr;
        }
    } else {
        block = malloc(bytes ? size_t(bytes) : 1);
    }
    if (!block) setImageError(fileName, "out of memory");
    return (unsigned char*)block;
}

bool allocatePixels(Image& image, uint64_t bytes, const char* fileName) {
    image.pixels = allocateBlock(bytes, fileName);
    return image.pixels != nullptr;
}

bool readHeader(InputFile& file, const char* fileName, void* header, size_t size, const char* typeName) {
    // Must precede the read, which would hand a null FILE to fread.
    if (!file.isOpen()) {
        setImageError(fileName, "%s", file.openFailure());
        return false;
    }
    if (!file.read(header, size)) {
        setImageError(fileName, "not a %s file (too short)", typeName);
        return false;
    }
    return true;
}

bool allocate2D(Image& image, FORMAT format, int width, int height, const char* fileName) {
    image.format = format;
    image.width = width;
    image.height = height;
    image.depth = 1;
    image.mipCount = 1;
    uint64_t bytes;
    // An overflowing size becomes the largest value, so checkDecodedSize refuses it and words the
    // error.
    if (!mipChainBytes(width, height, 1, format, 0, 1, &bytes)) bytes = UINT64_MAX;
    if (!checkDecodedSize(bytes, width, height, fileName)) return false;
    return allocatePixels(image, bytes, fileName);
}

// `failure` is declared before `file`, so its null initializer runs before openRegularFile can
// store a reason there. Swapping the members would wipe that reason.
InputFile::InputFile(const char* fileName) : file(openRegularFile(fileName, &failure)) {
    if (!file) return;
    if (fseek(file, 0, SEEK_END) == 0) {
        long end = ftell(file);
        if (end > 0) fileSize = uint64_t(end);
    }
    fseek(file, 0, SEEK_SET);
}

InputFile::~InputFile() {
    if (file) fclose(file);
}

bool InputFile::read(void* destination, size_t size) { return size == 0 || fread(destination, 1, size, file) == size; }

uint64_t InputFile::remaining() {
    long position = ftell(file);
    // Avoids unsigned wrap-around when ftell fails or the position is at or past the size measured
    // on opening.
    if (position < 0 || uint64_t(position) >= fileSize) return 0;
    return fileSize - uint64_t(position);
}

bool InputFile::skip(uint64_t size) {
    // fseek itself accepts positions past the end, so the bound is tested here; it also keeps the
    // cast to long in range.
    if (size > remaining()) return false;
    return fseek(file, long(size), SEEK_CUR) == 0;
}

unsigned char* InputFile::readRest(size_t* size) {
    *size = 0;
    uint64_t rest = remaining();
    if (rest == 0 || rest > SIZE_MAX) return nullptr;
    unsigned char* block = (unsigned char*)malloc(size_t(rest));
    if (!block) return nullptr;
    size_t got = fread(block, 1, size_t(rest), file);
    // A partial read still succeeds, with *size giving the bytes actually read; only a read of
    // nothing fails.
    if (got == 0) {
        ::free(block);
        return nullptr;
    }
    *size = got;
    return block;
}
