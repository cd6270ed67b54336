// The cursor on SDL: position, warps and visibility.

#include "host/cursor.h"

#include "host/window_table.h"

namespace host {

POINT& trackedCursor() {
    static POINT cursor{0, 0};
    return cursor;
}

namespace {

int displayCounter = 0;

// Where windows overlap, the one SDL reports under the mouse wins; otherwise the first match in
// liveWindows order is taken. Right and bottom edges are exclusive, and hidden or minimized
// windows never match.
Window* windowAt(int x, int y) {
    SDL_Window* focus = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetMouseFocus() : nullptr;
    Window* found = nullptr;
    for (HWND hwnd : liveWindows()) {
        Window* w = findWindow(hwnd);
        if (!w->shown || w->minimized) continue;
        bool inside =
            x >= w->clientX && y >= w->clientY && x < w->clientX + w->clientWidth && y < w->clientY + w->clientHeight;
        if (!inside) continue;
        if (w->sdl == focus) return w;
        if (!found) found = w;
    }
    return found;
}

}  // namespace
}  // namespace host

using namespace host;

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    if (pointerOnDisplayServer()) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        trackedCursor() = POINT{x, y};
    }
    *point = trackedCursor();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    if (!initVideo()) return FALSE;
    // Must come before the position is overwritten, so that motion still queued is handled against
    // the old position.
    translatePendingMouseEvents();
    trackedCursor() = POINT{x, y};
    Window* w = windowAt(x, y);
    if (!w) {
        SDL_WarpMouseGlobal(x, y);  // not every driver can; the position is kept regardless
        return TRUE;
    }
    // Screen to client coordinates: x 340 in a window whose clientX is 100 becomes 240.
    warpCursor(w, x - w->clientX, y - w->clientY);
    return TRUE;
}

int ShowCursor(BOOL show) {
    // Counts even when video cannot start. Two hides from 0 reach -2, so two shows are needed
    // before the cursor appears again.
    displayCounter += show ? 1 : -1;
    if (initVideo()) SDL_ShowCursor(displayCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return displayCounter;
}
