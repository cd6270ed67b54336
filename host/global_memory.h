#pragma once
// Global memory blocks, the currency of the clipboard.
//
// GlobalAlloc gives a handle; GlobalLock gives the block's bytes (null for a
// block of 0 bytes) and counts the locks; GlobalUnlock undoes one lock;
// GlobalFree releases the block. A handle given to SetClipboardData belongs
// to the clipboard from then on. Handles are looked up, so a stale or
// made-up handle is refused (GlobalLock gives null, GlobalFree returns the
// handle) rather than followed. Safe from any thread.

#include "host/win_types.h"

enum : UINT {
    GMEM_FIXED = 0x0000,  // the handle is the block's address
    GMEM_MOVEABLE = 0x0002,
    GMEM_ZEROINIT = 0x0040,
    GMEM_DDESHARE = 0x2000,
    GHND = GMEM_MOVEABLE | GMEM_ZEROINIT,
    GPTR = GMEM_FIXED | GMEM_ZEROINIT,
};

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
void* GlobalLock(HGLOBAL memory);
// TRUE while the block is still locked after this call.
BOOL GlobalUnlock(HGLOBAL memory);
// Null on success, the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
