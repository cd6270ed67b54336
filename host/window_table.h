#pragma once
// Private to the host layer: the table of live windows shared by the window,
// message-queue and cursor modules. Main thread only, like the services it
// stands in for.
//
// Invariant: a Window record exists exactly while its handle is live; every
// operation looks the handle up again after calling a window procedure,
// because the procedure may have destroyed the window.

#include "host/window.h"

#include <SDL2/SDL.h>

#include <string>
#include <vector>

namespace host {

struct Window {
    HWND handle = nullptr;
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    std::string title;
    // Client area in screen coordinates, as last known from SDL.
    int clientX = 0, clientY = 0;
    int clientWidth = 0, clientHeight = 0;
    bool shown = false;
    bool minimized = false;
    bool maximized = false;
    bool updatePending = false;
    bool destroying = false;
};

// Starts SDL's video and event subsystems once; false (with the reason on
// standard error) when they cannot start.
bool initVideo();

// True with SDL's X11 driver: the pointer is the display server's, which
// knows it outside our windows and carries warps out later; the other
// drivers in use (offscreen) keep it in SDL.
bool pointerOnDisplayServer();

Window* findWindow(HWND hwnd);
Window* findWindowBySDLId(Uint32 id);
// Live windows in order of creation.
std::vector<HWND> liveWindows();

// The nominal frame AdjustWindowRect adds for a style.
RECT frameFor(DWORD style);

// Sends WM_WINDOWPOSCHANGED describing the window's current state; sizeChanged
// and moved decide whether SWP_NOSIZE and SWP_NOMOVE are set.
void sendWindowPosChanged(HWND hwnd, bool sizeChanged, bool moved, UINT extraFlags);

// The cursor position in screen coordinates as last seen in an SDL event
// or set by SetCursorPos (host/cursor.cpp).
POINT& trackedCursor();

// The MK_ flags of mouse messages for the current buttons and modifiers.
WPARAM mouseKeyState(Uint32 buttons);

// Queues the messages of the mouse events SDL has already reported; calls
// no window procedure.
void translatePendingMouseEvents();

// SetCursorPos within window w's client area (client coordinates): queues
// the one WM_MOUSEMOVE the warp owes, after every motion already reported,
// and moves the pointer.
void warpCursor(Window* w, int x, int y);

// Posts a message to the thread's queue (host/message_queue.cpp).
void postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace host
