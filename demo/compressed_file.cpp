#include "demo/compressed_file.h"

#include "host/shell_folders.h"
#include "image/image.h"

#include <cstdio>

#include <sys/stat.h>

namespace {

const int FILE_SLOTS = 100;

}  // namespace

bool writeCompressedDDS(const std::vector<uint8_t>& blocks, int width, int height, const char* path,
                        std::string* error) {
    Image image;
    const size_t blockBytes = size_t((width + 3) / 4) * size_t((height + 3) / 4) * BC1_BLOCK_BYTES;
    if (width < 1 || height < 1 || blocks.size() != blockBytes) {
        *error = "the blocks do not cover the picture";
        return false;
    }
    if (!image.loadFromMemory(blocks.data(), FORMAT_DXT1, width, height) || !image.saveDDS(path)) {
        *error = imageLastError();
        return false;
    }
    return true;
}

bool saveCompressedPicture(CompressPass& pass, std::string* saved, std::string* error) {
    char folder[MAX_PATH];
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE)) {
        *error = "the desktop folder is not known";
        return false;
    }
    for (int n = 0; n < FILE_SLOTS; n++) {
        char path[MAX_PATH + 32];
        std::snprintf(path, sizeof path, "%s/Compressed%02d.dds", folder, n);
        struct stat existing;
        if (lstat(path, &existing) == 0) continue;
        std::vector<uint8_t> blocks;
        if (!pass.readBlocks(&blocks, error)) return false;
        if (!writeCompressedDDS(blocks, pass.sourceWidth(), pass.sourceHeight(), path, error)) return false;
        *saved = path;
        return true;
    }
    *error = std::string("Compressed00.dds to Compressed99.dds all exist in ") + folder;
    return false;
}
