#pragma once
// Files dropped on a window from the desktop, handed over as the shell of the
// system this layer stands in for hands them over.
//
// Each file SDL reports dropped (SDL_DROPFILE) queues one WM_DROPFILES
// message to the window it was dropped on; wParam is an HDROP, a global
// memory block (host/global_memory.h) holding a DROPFILES header and the
// file's name behind it (a NUL after each name, one more after the last).
// The receiver reads the names with DragQueryFileA and releases the block
// with DragFinish. Dropped text and drops on no window of ours give nothing.

#include "host/win_types.h"

typedef HGLOBAL HDROP;

enum : UINT { WM_DROPFILES = 0x0233 };

// The header of a drop block; pFiles is the offset of the first name.
typedef struct _DROPFILES {
    DWORD pFiles;
    POINT pt;  // the pointer in client coordinates when the files were dropped
    BOOL fNC;
    BOOL fWide;  // always FALSE: names are bytes (UTF-8)
} DROPFILES;

// index 0xFFFFFFFF: the number of files. Otherwise the length of name
// `index` without its NUL; with a buffer, copies at most size - 1 bytes of it
// and a NUL, and returns the bytes copied. 0 for a bad handle or index.
UINT DragQueryFileA(HDROP drop, UINT index, char* file, UINT size);
// Releases the block; the handle is stale afterwards.
void DragFinish(HDROP drop);

namespace host {
// The drop block for one file dropped at (x, y); null when out of memory.
HDROP makeDropBlock(const char* fileName, int x, int y);
}  // namespace host
