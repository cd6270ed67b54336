// Message boxes on SDL, echoed to standard error.

#include "host/message_box.h"

#include "host/sdl_window.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool boxesAllowed = true;

bool headlessDriver(const char* driver) {
    return driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0 ||
                      strcmp(driver, "evdev") == 0);
}

bool displayCanShowBox() {
    if (!boxesAllowed) return false;
    if (headlessDriver(getenv("SDL_VIDEODRIVER"))) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) && headlessDriver(SDL_GetCurrentVideoDriver())) return false;
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

void hostShowMessageBoxes(bool show) { boxesAllowed = show; }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!text) text = "";
    if (!caption) caption = "Error";
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    if (!displayCanShowBox()) return IDOK;
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    UINT icon = type & 0xF0;
    if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    return SDL_ShowSimpleMessageBox(flags, caption, text, hostSDLWindow(owner)) == 0 ? IDOK : 0;
}
