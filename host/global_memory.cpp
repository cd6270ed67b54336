// Global memory blocks kept in a table by handle.

#include "host/global_memory.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

struct Block {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

// Guards the table, the lock counts and nextHandle. It is not held while a caller uses the bytes
// GlobalLock returned.
std::mutex tableMutex;
std::map<HGLOBAL, std::unique_ptr<Block>>& table() {
    static std::map<HGLOBAL, std::unique_ptr<Block>> blocks;
    return blocks;
}
// Multiplied by 16 for the handle: the first is 0x60000, the next 0x60010. Freed values are not
// handed out again, so a stale handle does not soon name a new block.
uintptr_t nextHandle = 0x6000;  // moveable handles, never addresses

// The caller must hold tableMutex, and the pointer is good only until the block is erased.
Block* find(HGLOBAL memory) {
    auto it = table().find(memory);
    return it == table().end() ? nullptr : it->second.get();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    auto block = std::make_unique<Block>();
    try {
        // A fixed block is addressed by its handle, so it needs an address.
        block->bytes.assign(bytes == 0 && !(flags & GMEM_MOVEABLE) ? 1 : bytes, 0);
    } catch (const std::exception&) {  // bad_alloc, or length_error for a size no vector can have
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(tableMutex);
    // A fixed handle is the address of the vector's bytes. It stays valid because the vector is
    // never resized and moving the unique_ptr leaves the Block in place.
    HGLOBAL handle = (flags & GMEM_MOVEABLE) ? reinterpret_cast<HGLOBAL>(nextHandle++ * 16)
                                             : static_cast<HGLOBAL>(block->bytes.data());
    table()[handle] = std::move(block);
    return handle;
}

void* GlobalLock(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(tableMutex);
    Block* block = find(memory);
    if (!block || block->bytes.empty()) return nullptr;
    block->locks++;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(tableMutex);
    Block* block = find(memory);
    if (!block || block->locks == 0) return FALSE;
    block->locks--;
    return block->locks > 0 ? TRUE : FALSE;
}

// The lock count is not consulted: pointers from GlobalLock end with the block, even while it is
// locked.
HGLOBAL GlobalFree(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = table().find(memory);
    if (it == table().end()) return memory;
    table().erase(it);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(tableMutex);
    Block* block = find(memory);
    return block ? block->bytes.size() : 0;
}
