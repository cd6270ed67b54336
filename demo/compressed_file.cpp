/*
 * Wraps BC1 blocks in an image saved as DDS, and gives the pass's picture a numbered name on the
 * desktop, reading the blocks back inside the callback that saveNumberedFile is handed.
 */
#include "demo/compressed_file.h"

#include "app/numbered_file.h"
#include "host/shell_folders.h"
#include "image/image.h"

bool writeCompressedDDS(const std::vector<uint8_t>& blocks, int width, int height, const char* path,
                        std::string* error) {
    Image image;
    // Partial blocks count as whole ones: a 5 x 5 picture needs 2 x 2 blocks, 32 bytes.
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
    auto write = [&pass](const char* path, std::string* why) {
        // The && below keeps a failed read-back from reaching the file write.
        std::vector<uint8_t> blocks;
        return pass.readBlocks(&blocks, why) &&
               writeCompressedDDS(blocks, pass.sourceWidth(), pass.sourceHeight(), path, why);
    };
    return saveNumberedFile(folder, "Compressed", ".dds", write, saved, error);
}
