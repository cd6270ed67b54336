// Monitors on SDL displays. A monitor handle is its display index plus one.

#include "host/monitor.h"

#include "host/sdl_window.h"
#include "host/window_table.h"

// The offset keeps display 0 from becoming the null handle. Video is initialised first, as SDL
// counts displays only once it runs.
HMONITOR hostMonitorFromDisplay(int displayIndex) {
    if (!host::initVideo() || displayIndex < 0 || displayIndex >= SDL_GetNumVideoDisplays()) return nullptr;
    return reinterpret_cast<HMONITOR>(uintptr_t(displayIndex) + 1);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    SDL_Window* window = hostSDLWindow(hwnd);
    int index = window ? SDL_GetWindowDisplayIndex(window) : -1;
    if (index >= 0) return hostMonitorFromDisplay(index);
    // Reached without an SDL window or when SDL cannot tell its display; any flag but
    // MONITOR_DEFAULTTONULL, nearest included, then gives display 0.
    return flags == MONITOR_DEFAULTTONULL ? nullptr : hostMonitorFromDisplay(0);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
    if (!info || info->cbSize < sizeof(MONITORINFO) || !host::initVideo()) return FALSE;
    int index = int(reinterpret_cast<uintptr_t>(monitor)) - 1;
    if (!monitor || index < 0 || index >= SDL_GetNumVideoDisplays()) return FALSE;
    SDL_Rect bounds, usable;
    if (SDL_GetDisplayBounds(index, &bounds) != 0) return FALSE;
    // Without a known work area the whole display serves, so the call still succeeds.
    if (SDL_GetDisplayUsableBounds(index, &usable) != 0) usable = bounds;
    // SDL gives a size, RECT holds the far edges: x 1920 with width 1280 makes right 3200.
    info->rcMonitor = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    info->rcWork = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    info->dwFlags = index == 0 ? DWORD(MONITORINFOF_PRIMARY) : DWORD(0);
    return TRUE;
}
