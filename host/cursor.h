#pragma once
// The mouse cursor: its position in screen coordinates and its display
// counter.
//
// SetCursorPos queues exactly one WM_MOUSEMOVE (to the window whose client
// area holds the new position, in that window's client coordinates) and the
// motion the display reports for the warp itself is dropped, so that a
// program that re-centres the cursor after every move sees one move per
// re-centring, whether or not the pointer actually had to move. Pointer
// motion the program has not taken yet is not lost to the warp: it continues
// from the new position (the cursor ends that far from it, and one more move
// follows), and so does motion the display server reports from before it
// carried the warp out.
//
// ShowCursor keeps the display counter: the cursor is shown while it is 0 or
// more; it starts at 0.

#include "host/win_types.h"

BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
int ShowCursor(BOOL show);
