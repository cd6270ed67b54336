#pragma once
// The SDL window behind a host window, for the graphics layer, which presents
// into it (every host window is created with SDL_WINDOW_OPENGL). The handle
// stays owned by the host layer: it lives until DestroyWindow.

#include "host/win_types.h"

struct SDL_Window;

// Null when hwnd is not a live window.
SDL_Window* hostSDLWindow(HWND hwnd);
