/*
 * Clamps the size to the work area before centring, so an oversized window fills it.
 */
#include "platform/window_placement.h"

#include <algorithm>

WindowPlacement centreInWorkArea(int outerWidth, int outerHeight, const RECT& work) {
    WindowPlacement placement;
    placement.width = std::min(outerWidth, int(work.right - work.left));
    placement.height = std::min(outerHeight, int(work.bottom - work.top));
    // Work area 100 to 1100, width 400: (1200 - 400) / 2 = 400.
    placement.x = (work.left + work.right - placement.width) / 2;
    placement.y = (work.top + work.bottom - placement.height) / 2;
    return placement;
}
