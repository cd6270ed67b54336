// CF_TEXT on SDL's clipboard.

#include "host/clipboard.h"

#include "host/global_memory.h"
#include "host/window_table.h"

#include <cstring>
#include <string>

namespace {

bool isOpen = false;
bool changed = false;          // emptied or given text since it was opened
std::string pendingText;       // UTF-8, handed to SDL by CloseClipboard
HGLOBAL ownedBlock = nullptr;  // the block the clipboard holds, if any

// Latin-1 byte values are also their code points, so a byte from 0x80 up needs exactly two UTF-8
// bytes: 0xE9 gives 0xC3 0xA9.
std::string latin1ToUtf8(const unsigned char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = text[i];
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string utf8ToLatin1(const char* text) {
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned char c = *p;
        // The lead byte tells how many continuation bytes follow. A stray continuation byte or a
        // lead of 0xF8 and up gives -1 and costs one '?' for that single byte.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) {
            out += '?';
            p++;
            continue;
        }
        unsigned codePoint = extra == 0 ? c : c & (0x3F >> extra);
        int taken = 1;
        // The terminating NUL is no continuation byte, so a sequence cut off by the end of the
        // text stops here. 0xC3 0xA9 starts from 3 and ends as 3 << 6 | 0x29 = 0xE9 with taken at
        // 2.
        for (; taken <= extra && (p[taken] & 0xC0) == 0x80; taken++) codePoint = codePoint << 6 | (p[taken] & 0x3F);
        if (taken <= extra) codePoint = '?';  // cut short
        out += codePoint < 0x100 ? char(codePoint) : '?';
        p += taken;
    }
    return out;
}

void releaseOwnedBlock() {
    if (ownedBlock) GlobalFree(ownedBlock);
    ownedBlock = nullptr;
}

}  // namespace

BOOL OpenClipboard(HWND /*owner*/) {
    if (isOpen) return FALSE;
    isOpen = true;
    changed = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!isOpen) return FALSE;
    releaseOwnedBlock();
    pendingText.clear();
    changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
    if (!isOpen || format != CF_TEXT || !memory) return nullptr;
    SIZE_T size = GlobalSize(memory);
    const unsigned char* bytes = static_cast<const unsigned char*>(GlobalLock(memory));
    if (!bytes) return nullptr;
    const void* end = memchr(bytes, 0, size);  // the text stops at its NUL or the block's end
    size_t length = end ? size_t(static_cast<const unsigned char*>(end) - bytes) : size;
    pendingText = latin1ToUtf8(bytes, length);
    GlobalUnlock(memory);
    // Setting the block that is already held must not free it.
    if (ownedBlock != memory) releaseOwnedBlock();
    ownedBlock = memory;
    changed = true;
    return memory;
}

HANDLE GetClipboardData(UINT format) {
    if (!isOpen || format != CF_TEXT) return nullptr;
    // After a change the desktop still has the old text until CloseClipboard, so SDL is asked only
    // while nothing was changed. Taking the desktop's text frees the held block, which makes a
    // handle from an earlier call stale.
    if (!changed && host::initVideo() && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        pendingText = text ? text : "";
        SDL_free(text);
        releaseOwnedBlock();
    }
    if (ownedBlock) return ownedBlock;
    if (pendingText.empty()) return nullptr;
    std::string latin1 = utf8ToLatin1(pendingText.c_str());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, latin1.size() + 1);
    char* p = static_cast<char*>(GlobalLock(block));
    // A failed GlobalAlloc also ends here, because locking its null handle gives null.
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    memcpy(p, latin1.c_str(), latin1.size() + 1);
    GlobalUnlock(block);
    ownedBlock = block;
    return block;
}

BOOL CloseClipboard() {
    if (!isOpen) return FALSE;
    isOpen = false;
    // Opening only to read leaves the desktop's clipboard alone. After EmptyClipboard without new
    // text, an empty string is handed over.
    if (!changed) return TRUE;
    if (!host::initVideo()) return FALSE;
    return SDL_SetClipboardText(pendingText.c_str()) == 0 ? TRUE : FALSE;
}
