#pragma once
// The thread's message queue, fed from SDL's events.
//
// PeekMessageA never blocks. It first turns every pending SDL event into
// messages: input (keys, mouse buttons, motion, wheel) is queued for the
// caller to dispatch; changes of a window's state (size, position,
// minimised, shown, focus, close request) are sent to its window procedure
// right away, as their namesakes are; a dropped file is queued as
// WM_DROPFILES (host/drop_files.h). It then returns, in this order: the
// oldest queued message, WM_QUIT once PostQuitMessage was called, WM_PAINT for
// an invalidated window (it stays until BeginPaint or ValidateRect).
//
// Keyboard messages carry virtual-key codes (host/virtual_keys.h) in wParam
// and, in lParam, the repeat count 1 (bits 0-15), the scan code (16-23), the
// extended-key flag (24), Alt held (29), key previously down (30, set for
// auto-repeat and release) and release (31). Keys pressed while Alt is held
// (without Ctrl), Alt itself and F10 give WM_SYSKEYDOWN / WM_SYSKEYUP. Keys
// without a virtual-key code produce no message. Messages are not
// translated into characters.
//
// Mouse messages carry client coordinates in lParam, except WM_MOUSEWHEEL
// and WM_MOUSEHWHEEL, whose position is in screen coordinates and whose delta
// (high word of wParam) is 120 per notch, finer for precise wheels.
// Pointer moves that follow each other in the queue are combined into one
// WM_MOUSEMOVE at the latest position; the move of SetCursorPos
// (host/cursor.h) is kept apart.

#include "host/window.h"

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

enum : UINT { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001 };

// hwnd null and both filters 0 take any message.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Calls the procedure of msg->hwnd and returns its result; 0 for a message
// without a live window (WM_QUIT among them).
LRESULT DispatchMessageA(const MSG* msg);
// Queues a message; FALSE for a handle that is neither null nor a live window.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
