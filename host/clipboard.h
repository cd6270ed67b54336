#pragma once
// The clipboard, for text (CF_TEXT) on SDL's clipboard.
//
// Order of calls: OpenClipboard, EmptyClipboard, SetClipboardData with a
// GlobalAlloc block holding NUL-terminated text (the clipboard takes the
// block: do not free it), CloseClipboard, which hands the text to the
// desktop. Every call but OpenClipboard fails while the clipboard is not
// open; OpenClipboard fails while it is.
//
// CF_TEXT is 8-bit text: bytes 0x80 to 0xFF are taken as Latin-1 and given to
// the desktop as UTF-8; line ends are kept as they are. Text read back with
// GetClipboardData gets '?' for characters Latin-1 cannot hold.

#include "host/win_types.h"

enum : UINT { CF_TEXT = 1 };

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
// Returns memory on success; null (and the block stays the caller's) for a
// format other than CF_TEXT, a null or unknown block, or a closed clipboard.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The clipboard's CF_TEXT as a block that the clipboard keeps; null if there
// is no text.
HANDLE GetClipboardData(UINT format);
BOOL CloseClipboard();
