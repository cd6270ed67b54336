/*
 * Packs a dropped file's name into a global memory block and reads names back out of such a block.
 * makeDropBlock writes a header, the name and two NULs, and its caller owns the handle until
 * DragFinish frees it. DragQueryFileA locks the block, has namesOf check the header against the
 * block's size, walks the names and unlocks again, so it keeps no state between calls.
 */
#include "host/drop_files.h"

#include "host/global_memory.h"

#include <cstring>

namespace {

// The names of a locked drop block, and their count.
struct DropNames {
    const char* first = nullptr;
    const char* end = nullptr;
};

DropNames namesOf(const void* block, SIZE_T size) {
    DropNames names;
    if (block == nullptr || size < sizeof(DROPFILES)) return names;
    DROPFILES header;
    std::memcpy(&header, block, sizeof header);
    // The first name must start behind the header and inside the block. Otherwise both pointers
    // stay null and the walk finds no names.
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size) return names;
    names.first = static_cast<const char*>(block) + header.pFiles;
    names.end = static_cast<const char*>(block) + size;
    return names;
}

}  // namespace

UINT DragQueryFileA(HDROP drop, UINT index, char* file, UINT size) {
    const void* block = GlobalLock(drop);
    DropNames names = namesOf(block, GlobalSize(drop));
    UINT result = 0;
    UINT count = 0;
    // Names end at the empty name; a block cut short ends them as well.
    for (const char* name = names.first; name && name < names.end && *name;) {
        const char* nul = static_cast<const char*>(std::memchr(name, 0, size_t(names.end - name)));
        if (nul == nullptr) break;
        UINT length = UINT(nul - name);
        if (count == index) {
            result = length;
            if (file != nullptr) {
                // One byte is reserved for the NUL: a 9-byte name and a size of 4 copy 3 bytes and
                // return 3.
                result = size == 0 ? 0 : (length < size ? length : size - 1);
                if (size > 0) {
                    std::memcpy(file, name, result);
                    file[result] = '\0';
                }
            }
            break;
        }
        count++;
        name = nul + 1;
    }
    // No name has this index, so the walk above ran to the end and count is the total.
    if (index == 0xFFFFFFFFu) result = count;
    if (block) GlobalUnlock(drop);
    return result;
}

void DragFinish(HDROP drop) { GlobalFree(drop); }

namespace host {

HDROP makeDropBlock(const char* fileName, int x, int y) {
    const size_t length = std::strlen(fileName);
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + length + 2);
    char* block = static_cast<char*>(GlobalLock(memory));
    if (block == nullptr) {
        if (memory) GlobalFree(memory);
        return nullptr;
    }
    DROPFILES header = {};
    header.pFiles = DWORD(sizeof header);
    header.pt = {x, y};
    std::memcpy(block, &header, sizeof header);
    std::memcpy(block + sizeof header, fileName, length);  // the two NULs are the zeroed end
    GlobalUnlock(memory);
    return memory;
}

}  // namespace host
