// The window procedure, one small handler per message, and the message pump.

#include "platform/window_proc.h"

#include "app/base_app.h"
#include "host/clock.h"
#include "host/drop_files.h"
#include "host/message_queue.h"
#include "host/quit_signals.h"
#include "host/virtual_keys.h"
#include "platform/entry.h"

#include <string>

namespace {

const LPARAM ALT_HELD = LPARAM(1) << 29;  // keyboard lParam: Alt was held

// Shell state for the whole run.
bool visible = true;
int lastMouseX = 0, lastMouseY = 0;
int wheelRemainder = 0;

void onCreate(HWND hwnd) {
    // The application learns its window here, so that the size messages of
    // creation already title the window with the client size they carry.
    app->hwnd = hwnd;
    ShowWindow(hwnd, SW_SHOW);
}

void onPaint(HWND hwnd) {
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    visible = !IsRectEmpty(&paint.rcPaint);
    EndPaint(hwnd, &paint);
}

void onWindowPosChanged(HWND hwnd, LPARAM lParam) {
    const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (pos && (pos->flags & SWP_NOSIZE)) return;
    RECT client;
    if (!GetClientRect(hwnd, &client)) return;
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    // Minimised windows have an empty client area: the size is kept.
    if (width > 0 && height > 0) app->onSize(width, height);
}

void onSysKeyDown(WPARAM wParam, LPARAM lParam) {
    if ((lParam & ALT_HELD) && wParam == VK_RETURN) {
        // The settings saved by closeWindow hold the current mode; the new
        // one is written after them, for the restart to read.
        bool wasFullscreen = app->fullscreen;
        app->closeWindow(false);
        app->config.setInt("Fullscreen", !wasFullscreen);
        return;
    }
    app->onKey(unsigned(wParam), true);
}

// A window is dragged no smaller than the least side of a window setting and
// no larger than the largest target the device makes (past it the back
// buffer could not follow and nothing would be drawn).
void onGetMinMaxInfo(LPARAM lParam) {
    MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
    RECT least = {0, 0, BaseApp::MIN_WINDOW_SIDE, BaseApp::MIN_WINDOW_SIDE};
    RECT largest = {0, 0, BaseApp::MAX_TARGET_SIDE, BaseApp::MAX_TARGET_SIDE};
    AdjustWindowRect(&least, WS_OVERLAPPEDWINDOW, FALSE);
    AdjustWindowRect(&largest, WS_OVERLAPPEDWINDOW, FALSE);
    limits->ptMinTrackSize = POINT{least.right - least.left, least.bottom - least.top};
    limits->ptMaxTrackSize = POINT{largest.right - largest.left, largest.bottom - largest.top};
}

void onMouseMove(LPARAM lParam) {
    int x = GET_X_LPARAM(lParam);
    int y = GET_Y_LPARAM(lParam);
    app->onMouseMove(x, y, x - lastMouseX, y - lastMouseY);
    lastMouseX = x;
    lastMouseY = y;
}

void onMouseButton(LPARAM lParam, MouseButton button, bool pressed) {
    app->onMouseButton(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), button, pressed);
}

void onMouseWheel(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    int steps = takeWheelSteps(GET_WHEEL_DELTA_WPARAM(wParam), wheelRemainder);
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
    ScreenToClient(hwnd, &point);
    if (steps != 0) app->onMouseWheel(point.x, point.y, steps);
}

// Each dropped file in turn, then the block is released.
void onDropFiles(WPARAM wParam) {
    HDROP drop = HDROP(wParam);
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; i++) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::string name(length + 1, '\0');
        DragQueryFileA(drop, i, &name[0], length + 1);
        name.resize(length);
        app->onDropFile(name.c_str());
    }
    DragFinish(drop);
}

}  // namespace

int takeWheelSteps(int delta, int& remainder) {
    int sum = delta + remainder;
    int steps = sum / WHEEL_STEP;  // toward zero
    remainder = sum - WHEEL_STEP * steps;
    return steps;
}

LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages of a window made while no application object is set (none in
    // the program) get the default handling.
    if (!app) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: onCreate(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_SIZE: app->onSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_PAINT: onPaint(hwnd); return 0;
    case WM_CLOSE: app->closeWindow(true); return 0;
    case WM_WINDOWPOSCHANGED: onWindowPosChanged(hwnd, lParam); return 0;
    case WM_GETMINMAXINFO: onGetMinMaxInfo(lParam); return 0;
    case WM_KEYDOWN: app->onKey(unsigned(wParam), true); return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: app->onKey(unsigned(wParam), false); return 0;
    case WM_SYSKEYDOWN: onSysKeyDown(wParam, lParam); return 0;
    case WM_MOUSEMOVE: onMouseMove(lParam); return 0;
    case WM_LBUTTONDOWN: onMouseButton(lParam, MOUSE_LEFT, true); return 0;
    case WM_LBUTTONUP: onMouseButton(lParam, MOUSE_LEFT, false); return 0;
    case WM_RBUTTONDOWN: onMouseButton(lParam, MOUSE_RIGHT, true); return 0;
    case WM_RBUTTONUP: onMouseButton(lParam, MOUSE_RIGHT, false); return 0;
    case WM_MOUSEWHEEL: onMouseWheel(hwnd, wParam, lParam); return 0;
    case WM_DROPFILES: onDropFiles(wParam); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------
// Shell

void WindowShell::requestRepaint() { InvalidateRect(app->hwnd, nullptr, FALSE); }

bool WindowShell::pumpMessages() {
    // kill, Ctrl+C or a closed terminal: the quit of a close request.
    if (takeQuitSignal()) app->closeWindow(true);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return true;
        DispatchMessageA(&msg);
    }
    return false;
}

bool WindowShell::windowVisible() { return visible; }

void WindowShell::sleepMilliseconds(unsigned milliseconds) { Sleep(milliseconds); }

bool WindowShell::hasJoystick() { return joystick.present(); }

void WindowShell::pollJoystick() { joystick.poll(*app); }
