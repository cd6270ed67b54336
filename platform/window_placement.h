#pragma once
// Where the window of a device life goes on the screen.

#include "host/win_types.h"

struct WindowPlacement {
    int x, y;           // outer top-left corner, screen coordinates
    int width, height;  // outer size, frame included
};

// A windowed window with the given outer size, made no larger than the work
// area and centred in it (halves truncate toward zero).
WindowPlacement centreInWorkArea(int outerWidth, int outerHeight, const RECT& work);
