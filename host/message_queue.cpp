// The message queue and the translation of SDL events into window messages.

#include "host/message_queue.h"

#include "host/drop_files.h"
#include "host/key_map.h"
#include "host/virtual_keys.h"
#include "host/window_table.h"

#include <cmath>
#include <deque>

namespace host {
namespace {

struct QueuedMessage {
    MSG msg;
    // A pointer move reported by SDL: the next such move of the same window
    // replaces it while it is the last message queued, as the desktop the
    // program was made for combines them. The move SetCursorPos owes is never
    // combined (mouse look counts it).
    bool devicePointerMove;
};
std::deque<QueuedMessage> queue;

// The last WM_MOUSEMOVE the program has taken: what it has seen of the
// pointer.
struct SeenMove {
    HWND hwnd = nullptr;
    int x = 0, y = 0;
} lastSeenMove;

// The raw position (SDL's client coordinates) of the last pointer motion
// SDL reported, and the window it was in.
HWND lastRawWindow = nullptr;
int lastRawX = 0, lastRawY = 0;

// A warp the display server has not carried out yet. Motion it reports
// until then was made from the old position; shifted by (dx, dy) it
// continues from the new one. The server's report of the warp itself (at
// exactly the target) ends the flight; a flight whose report never comes
// ends after flightTimeout milliseconds.
struct WarpFlight {
    bool active = false;
    HWND hwnd = nullptr;
    int targetX = 0, targetY = 0;
    int dx = 0, dy = 0;
    Uint32 start = 0;
} flight;
const Uint32 flightTimeout = 250;

bool quitPosted = false;
int quitCode = 0;
// Wheel movement in 1/120 notches not yet delivered (precise wheels report
// fractions of a notch).
float wheelRemainder = 0, horizontalWheelRemainder = 0;

// The pointer move of window hwnd that SDL reported and the program has not
// taken yet, if it is the last message queued; null otherwise.
MSG* pendingPointerMove(HWND hwnd) {
    if (queue.empty() || !queue.back().devicePointerMove || queue.back().msg.hwnd != hwnd) return nullptr;
    return &queue.back().msg;
}

bool inFilter(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

void translateKey(Window* w, const SDL_KeyboardEvent& e) {
    KeyCode key = host::translateKey(e.keysym);
    if (key.vk == 0) return;  // not a key the program can name
    bool down = e.type == SDL_KEYDOWN;
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    bool system = (alt && !ctrl) || key.vk == VK_F10 || (!down && key.vk == VK_MENU && !ctrl);
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    DWORD lParam = 1 | (key.scanCode & 0xFF) << 16;
    if (key.extended) lParam |= 1u << 24;
    if (alt) lParam |= 1u << 29;
    if (!down || e.repeat) lParam |= 1u << 30;
    if (!down) lParam |= 1u << 31;
    postMessage(w->handle, message, key.vk, LPARAM(lParam));
}

// Whether a warp of w is in flight (ending a flight that has timed out).
bool warpInFlight(Window* w) {
    if (flight.active && SDL_GetTicks() - flight.start > flightTimeout) flight.active = false;
    return flight.active && flight.hwnd == w->handle;
}

// A position SDL reported in w, moved to where it lies after a warp in
// flight.
POINT afterWarp(Window* w, int x, int y) { return warpInFlight(w) ? POINT{x + flight.dx, y + flight.dy} : POINT{x, y}; }

void translateMotion(Window* w, const SDL_MouseMotionEvent& e) {
    int x = e.x, y = e.y;
    bool inFlight = warpInFlight(w);
    // The report of a warp is dropped: SetCursorPos has already queued the
    // one WM_MOUSEMOVE it owes. While the warp is in flight it is the motion
    // to exactly the target (SDL reports the first motion after a warp with
    // no relative movement, whether it is the warp's or one made before it).
    // Drivers that warp at once report it, with no relative movement, before
    // SetCursorPos returns.
    bool isWarpReport = inFlight ? x == flight.targetX && y == flight.targetY : e.xrel == 0 && e.yrel == 0;
    if (inFlight && isWarpReport) flight.active = false;
    lastRawWindow = w->handle, lastRawX = x, lastRawY = y;
    if (isWarpReport) return;
    if (inFlight) x += flight.dx, y += flight.dy;
    POINT& cursor = trackedCursor();
    cursor = POINT{w->clientX + x, w->clientY + y};
    WPARAM state = mouseKeyState(e.state);
    LPARAM position = MAKELPARAM(x, y);
    if (MSG* last = pendingPointerMove(w->handle)) {
        last->wParam = state;
        last->lParam = position;
        last->time = SDL_GetTicks();
        last->pt = cursor;
        return;
    }
    postMessage(w->handle, WM_MOUSEMOVE, state, position);
    queue.back().devicePointerMove = true;
}

void translateButton(Window* w, const SDL_MouseButtonEvent& e) {
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    WPARAM extra = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2:
        message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
        extra = WPARAM(e.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2) << 16;
        break;
    default: return;
    }
    POINT at = afterWarp(w, e.x, e.y);
    trackedCursor() = POINT{w->clientX + at.x, w->clientY + at.y};
    postMessage(w->handle, message, mouseKeyState(SDL_GetMouseState(nullptr, nullptr)) | extra, MAKELPARAM(at.x, at.y));
}

// Delivers whole 1/120 steps of the accumulated movement, at most a short's
// worth per message.
void postWheel(Window* w, UINT message, float& remainder, float notches, const SDL_MouseWheelEvent& e) {
    remainder += notches * WHEEL_DELTA;
    int delta = int(std::lround(remainder));
    if (delta == 0) return;
    remainder -= float(delta);
    POINT at = afterWarp(w, e.mouseX, e.mouseY);
    LPARAM position = MAKELPARAM(w->clientX + at.x, w->clientY + at.y);
    WPARAM state = mouseKeyState(SDL_GetMouseState(nullptr, nullptr));
    while (delta != 0) {
        int part = delta > 32767 ? 32767 : delta < -32768 ? -32768 : delta;
        postMessage(w->handle, message, MAKEWPARAM(state, part), position);
        delta -= part;
    }
}

void translateWheel(Window* w, const SDL_MouseWheelEvent& e) {
    float sign = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    if (e.preciseY != 0) postWheel(w, WM_MOUSEWHEEL, wheelRemainder, sign * e.preciseY, e);
    if (e.preciseX != 0) postWheel(w, WM_MOUSEHWHEEL, horizontalWheelRemainder, sign * e.preciseX, e);
}

void translateWindowEvent(Window* w, const SDL_WindowEvent& e) {
    HWND hwnd = w->handle;
    switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
        w->shown = true;
        w->updatePending = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN: w->shown = false; break;
    case SDL_WINDOWEVENT_EXPOSED: w->updatePending = true; break;
    case SDL_WINDOWEVENT_MOVED:
        if (w->clientX == e.data1 && w->clientY == e.data2) break;
        w->clientX = e.data1;
        w->clientY = e.data2;
        sendWindowPosChanged(hwnd, false, true, 0);
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (e.data1 <= 0 || e.data2 <= 0) break;
        if (w->clientWidth == e.data1 && w->clientHeight == e.data2) break;
        w->clientWidth = e.data1;
        w->clientHeight = e.data2;
        w->updatePending = true;
        if (!w->minimized) sendWindowPosChanged(hwnd, true, false, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (w->minimized) break;
        w->minimized = true;
        sendWindowPosChanged(hwnd, true, false, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        bool maximized = e.event == SDL_WINDOWEVENT_MAXIMIZED;
        if (!w->minimized && w->maximized == maximized) break;
        w->minimized = false;
        w->maximized = maximized;
        w->updatePending = true;
        int width = 0, height = 0;
        SDL_GetWindowSize(w->sdl, &width, &height);
        if (width > 0 && height > 0) {
            w->clientWidth = width;
            w->clientHeight = height;
        }
        sendWindowPosChanged(hwnd, true, false, 0);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        if (findWindow(hwnd)) SendMessageA(hwnd, WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        SendMessageA(hwnd, WM_KILLFOCUS, 0, 0);
        if (findWindow(hwnd)) SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
    default: break;
    }
}

// Which window an event belongs to; null for events of no live window
// (for example those still queued for a window already destroyed).
Window* eventWindow(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT: return findWindowBySDLId(e.window.windowID);
    case SDL_KEYDOWN:
    case SDL_KEYUP: return findWindowBySDLId(e.key.windowID);
    case SDL_MOUSEMOTION: return findWindowBySDLId(e.motion.windowID);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return findWindowBySDLId(e.button.windowID);
    case SDL_MOUSEWHEEL: return findWindowBySDLId(e.wheel.windowID);
    case SDL_DROPFILE: return findWindowBySDLId(e.drop.windowID);
    default: return nullptr;
    }
}

// The drop block goes to the window with the pointer's last position there.
void translateDrop(Window* w, const SDL_DropEvent& e) {
    bool pointerHere = lastRawWindow == w->handle;
    HDROP drop = makeDropBlock(e.file, pointerHere ? lastRawX : 0, pointerHere ? lastRawY : 0);
    if (drop) postMessage(w->handle, WM_DROPFILES, WPARAM(drop), 0);
}

void translateEvent(const SDL_Event& e) {
    Window* w = eventWindow(e);
    if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) {
        // The name belongs to whoever takes the event from SDL's queue.
        if (w && e.type == SDL_DROPFILE && e.drop.file) translateDrop(w, e.drop);
        SDL_free(e.drop.file);
        return;
    }
    if (!w) return;  // SDL_QUIT among them: each window's close request comes on its own
    switch (e.type) {
    case SDL_WINDOWEVENT: translateWindowEvent(w, e.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: translateKey(w, e.key); break;
    case SDL_MOUSEMOTION: translateMotion(w, e.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translateButton(w, e.button); break;
    case SDL_MOUSEWHEEL: translateWheel(w, e.wheel); break;
    default: break;
    }
}

// Translates the pending SDL events whose types lie in [firstType, lastType].
void translatePendingEvents(Uint32 firstType = SDL_FIRSTEVENT, Uint32 lastType = SDL_LASTEVENT) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, firstType, lastType) == 1) translateEvent(e);
}

}  // namespace

void warpCursor(Window* w, int x, int y) {
    translatePendingMouseEvents();
    // Motion the program has not taken yet is kept: it continues from the
    // new position instead of being swallowed by the warp.
    int extraX = 0, extraY = 0;
    MSG* pending = pendingPointerMove(w->handle);
    if (pending && lastSeenMove.hwnd == w->handle) {
        extraX = GET_X_LPARAM(pending->lParam) - lastSeenMove.x;
        extraY = GET_Y_LPARAM(pending->lParam) - lastSeenMove.y;
        queue.pop_back();
    }
    int targetX = x + extraX, targetY = y + extraY;
    WPARAM state = mouseKeyState(SDL_GetMouseState(nullptr, nullptr));
    postMessage(w->handle, WM_MOUSEMOVE, state, MAKELPARAM(x, y));  // the one move the warp owes
    if (extraX != 0 || extraY != 0) {
        postMessage(w->handle, WM_MOUSEMOVE, state, MAKELPARAM(targetX, targetY));
        queue.back().devicePointerMove = true;
    }
    trackedCursor() = POINT{w->clientX + targetX, w->clientY + targetY};
    if (pointerOnDisplayServer()) {
        bool rawKnown = lastRawWindow == w->handle;
        flight.active = true;
        flight.hwnd = w->handle;
        flight.targetX = targetX;
        flight.targetY = targetY;
        flight.dx = rawKnown ? targetX - lastRawX : 0;
        flight.dy = rawKnown ? targetY - lastRawY : 0;
        flight.start = SDL_GetTicks();
    }
    SDL_WarpMouseInWindow(w->sdl, targetX, targetY);
}

void translatePendingMouseEvents() { translatePendingEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL); }

WPARAM mouseKeyState(Uint32 buttons) {
    WPARAM state = 0;
    if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
    if (buttons & SDL_BUTTON_X1MASK) state |= MK_XBUTTON1;
    if (buttons & SDL_BUTTON_X2MASK) state |= MK_XBUTTON2;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) state |= MK_SHIFT;
    if (mod & KMOD_CTRL) state |= MK_CONTROL;
    return state;
}

void postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = SDL_WasInit(SDL_INIT_EVENTS) ? SDL_GetTicks() : 0;
    m.pt = trackedCursor();
    queue.push_back(QueuedMessage{m, false});
}

}  // namespace host

using namespace host;

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg) return FALSE;
    translatePendingEvents();
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->msg.hwnd && !findWindow(it->msg.hwnd)) {
            it = queue.erase(it);  // its window is gone
            continue;
        }
        if (!inFilter(it->msg, hwnd, filterMin, filterMax)) {
            ++it;
            continue;
        }
        *msg = it->msg;
        if (remove & PM_REMOVE) {
            if (msg->message == WM_MOUSEMOVE)
                lastSeenMove = SeenMove{msg->hwnd, GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
            queue.erase(it);
        }
        return TRUE;
    }
    MSG quit{};
    quit.message = WM_QUIT;
    if (quitPosted && !hwnd && inFilter(quit, nullptr, filterMin, filterMax)) {
        quit.wParam = WPARAM(quitCode);
        quit.pt = trackedCursor();
        *msg = quit;
        if (remove & PM_REMOVE) quitPosted = false;
        return TRUE;
    }
    for (HWND candidate : liveWindows()) {
        Window* w = findWindow(candidate);
        MSG paint{};
        paint.hwnd = candidate;
        paint.message = WM_PAINT;
        if (!w->updatePending || !inFilter(paint, hwnd, filterMin, filterMax)) continue;
        paint.pt = trackedCursor();
        *msg = paint;
        return TRUE;
    }
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !findWindow(msg->hwnd)) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !findWindow(hwnd)) return FALSE;
    postMessage(hwnd, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}
