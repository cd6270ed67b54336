// Window classes and windows on SDL2: creation, destruction, geometry,
// painting state and the default window procedure.

#include "host/window.h"

#include "host/sdl_window.h"
#include "host/window_table.h"
#include "host/x_errors.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace host {
namespace {

// Emulates window classes and windows on top of SDL, which knows only client areas; the frame
// around them is computed from the style. Registered classes and live windows sit in two lists,
// and a window handle is just a number looked up there on each call. SendMessageA calls the
// window's procedure directly, and DefWindowProcA supplies the default reactions, such as turning
// a position change into WM_SIZE and WM_MOVE. A procedure may destroy its own window while
// handling a message, so a Window pointer held across a send must be looked up again. The lists
// have no lock.
struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDCLASSA desc{};
};

// Registering or removing a class can move the elements, so a pointer from findClass must not be
// kept across either.
std::vector<WindowClass> classes;
// The unique_ptr keeps each Window at a fixed address while the vector grows or closes gaps.
std::vector<std::unique_ptr<Window>> windows;  // live windows, in creation order
uintptr_t nextWindowId = 0x10000;              // handles are never reused
ATOM nextAtom = 0xC000;

// Handles of the built-in resources. Values below 0x10000 never collide with
// window handles.
HICON const programIcon = reinterpret_cast<HICON>(uintptr_t(0x101));
HCURSOR const arrowCursor = reinterpret_cast<HCURSOR>(uintptr_t(0x7F00));
HINSTANCE const programInstance = reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));
HDC const paintContext = reinterpret_cast<HDC>(uintptr_t(0xDC));

const int programIconResource = 101;

// A class or resource name is either a string pointer or a small integer cast to one. Values up to
// 0xFFFF are taken as integers and must never be read as strings.
bool isAtom(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) <= 0xFFFF; }

// Class names match without regard to case. An atom matches by number, which works because
// nextAtom starts at 0xC000 and so fits the range isAtom accepts.
WindowClass* findClass(LPCSTR name) {
    if (!name) return nullptr;
    for (WindowClass& c : classes) {
        if (isAtom(name) ? c.atom == ATOM(reinterpret_cast<uintptr_t>(name)) : strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    }
    return nullptr;
}

// The program's icon: a 32 x 32 grid of 4 x 4 tiles in two blues with a
// light diagonal, drawn here so that no picture file is needed.
void setProgramIcon(SDL_Window* window) {
    const int size = 32;
    // The surface below uses this array in place instead of copying it, so the pixels must outlive
    // the surface.
    static Uint32 pixels[size * size];
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            // The band is five pixels wide, x - y from -2 to 2, and wins over the tiles. Pixel (4,
            // 0) lies outside it and in an odd tile, so it gets the lighter blue.
            bool diagonal = std::abs(x - y) < 3;
            Uint32 rgb = diagonal ? 0xF0F4FF : dark ? 0x1F3C88 : 0x4A7BD8;
            pixels[y * size + x] = 0xFF000000u | rgb;
        }
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// Asks the window's procedure for its track sizes and holds the SDL window
// (the client area) to them, so that the desktop's resizing stops there.
void applyTrackSizes(HWND hwnd, SDL_Window* sdl, const RECT& frame) {
    // frame holds the thickness of each side, not coordinates, so opposite sides are added: {8,
    // 31, 8, 8} gives 16 and 39.
    const int frameWidth = frame.left + frame.right, frameHeight = frame.top + frame.bottom;
    const int unlimited = 1 << 24;
    MINMAXINFO limits{};
    // The defaults go in before the message, so a procedure that ignores it leaves a client area
    // of at least 1 x 1 and practically no upper limit.
    limits.ptMinTrackSize = POINT{frameWidth + 1, frameHeight + 1};
    limits.ptMaxTrackSize = POINT{unlimited, unlimited};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // Track sizes include the frame while SDL's limits do not. With that frame, a minimum of 656 x
    // 519 becomes a client minimum of 640 x 480.
    int minWidth = std::max(1, int(limits.ptMinTrackSize.x) - frameWidth);
    int minHeight = std::max(1, int(limits.ptMinTrackSize.y) - frameHeight);
    // A maximum below the minimum is raised to it, so SDL never gets contradictory limits.
    int maxWidth = std::max(minWidth, int(limits.ptMaxTrackSize.x) - frameWidth);
    int maxHeight = std::max(minHeight, int(limits.ptMaxTrackSize.y) - frameHeight);
    SDL_SetWindowMinimumSize(sdl, minWidth, minHeight);
    SDL_SetWindowMaximumSize(sdl, maxWidth, maxHeight);
}

}  // namespace

// The hints come before SDL_InitSubSystem because SDL decides about signal handlers while it
// starts. A missing OpenGL library is only reported here; the function still succeeds.
static bool startVideo() {
    // The program handles its own close requests; SDL must not turn SIGINT
    // into a quit event behind its back.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates a window is still a click, as on the desktop
    // the program was made for.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "host: cannot start SDL video: %s\n", SDL_GetError());
        return false;
    }
    // The program reads keys, never text: no input method may take keys
    // on their way (SDL starts text input by default).
    SDL_StopTextInput();
    // Every window is an OpenGL window. Loading the OpenGL library once for
    // the whole run keeps SDL from unloading and reloading the driver with
    // each window (the program recreates its window at every restart), which
    // would also lose the driver's memory each time.
    if (SDL_GL_LoadLibrary(nullptr) != 0) fprintf(stderr, "host: cannot load the OpenGL library: %s\n", SDL_GetError());
    return true;
}

// Can be called for every window: once video runs, startVideo is skipped.
bool initVideo() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !startVideo()) return false;
    // Also where the graphics layer started video first.
    if (pointerOnDisplayServer()) reportDisplayServerErrors();
    return true;
}

// False until video is started, since there is no current driver to ask, and false on any driver
// other than X11.
bool pointerOnDisplayServer() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && strcmp(driver, "x11") == 0;
}

// A linear search that compares handle values and never dereferences them, so a stale handle
// simply yields null. The pointer is good until DestroyWindow erases the record.
Window* findWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (auto& w : windows) {
        if (w->handle == hwnd) return w.get();
    }
    return nullptr;
}

// SDL events name their window by this id, not by our handle.
Window* findWindowBySDLId(Uint32 id) {
    for (auto& w : windows) {
        if (w->sdlId == id) return w.get();
    }
    return nullptr;
}

// Returns a copy, so a caller can send messages while windows come and go. A handle in it may have
// died by the time it is used.
std::vector<HWND> liveWindows() {
    std::vector<HWND> handles;
    for (auto& w : windows) handles.push_back(w->handle);
    return handles;
}

// Thickness of each side, with the caption added to the top only. A thick frame with caption gives
// {8, 31, 8, 8}, a thin border with caption {1, 24, 1, 1}. Both bits of WS_CAPTION must be set for
// a caption, as WS_BORDER alone is one of them.
RECT frameFor(DWORD style) {
    int border = (style & WS_THICKFRAME) ? 8 : (style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
    int caption = (style & WS_CAPTION) == WS_CAPTION ? 23 : 0;
    return RECT{border, border + caption, border, border};
}

// Reports the geometry already stored in the record, so callers update its fields first. The
// NOSIZE and NOMOVE flags tell DefWindowProcA which of WM_SIZE and WM_MOVE to leave out.
void sendWindowPosChanged(HWND hwnd, bool sizeChanged, bool moved, UINT extraFlags) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    RECT outer;
    GetWindowRect(hwnd, &outer);
    WINDOWPOS pos{};
    pos.hwnd = hwnd;
    pos.x = outer.left;
    pos.y = outer.top;
    pos.cx = outer.right - outer.left;
    pos.cy = outer.bottom - outer.top;
    pos.flags = SWP_NOZORDER | SWP_NOACTIVATE | extraFlags;
    if (!sizeChanged) pos.flags |= SWP_NOSIZE;
    if (!moved) pos.flags |= SWP_NOMOVE;
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

}  // namespace host

using namespace host;

SDL_Window* hostSDLWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? w->sdl : nullptr;
}

// Only the program itself, asked for with a null name, has a module handle.
HINSTANCE GetModuleHandleA(LPCSTR moduleName) { return moduleName ? nullptr : programInstance; }

// The numbered icon needs an instance and the system's stock icon needs none; both give the same
// picture.
HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (isAtom(name) && reinterpret_cast<uintptr_t>(name) == programIconResource && instance) return programIcon;
    if (!instance && name == IDI_APPLICATION) return programIcon;
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    return (!instance && name == IDC_ARROW) ? arrowCursor : nullptr;
}

// Returns 0 for a missing procedure, an empty or integer name, or a name already registered in any
// letter case.
ATOM RegisterClassA(const WNDCLASSA* wndClass) {
    if (!wndClass || !wndClass->lpfnWndProc || !wndClass->lpszClassName) return 0;
    if (isAtom(wndClass->lpszClassName) || !*wndClass->lpszClassName) return 0;
    if (findClass(wndClass->lpszClassName)) return 0;
    WindowClass c;
    c.name = wndClass->lpszClassName;
    c.atom = nextAtom++;
    c.desc = *wndClass;
    c.desc.lpszClassName = nullptr;  // the copy in name is the one kept
    c.desc.lpszMenuName = nullptr;
    classes.push_back(c);
    return c.atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE /*instance*/) {
    WindowClass* c = findClass(className);
    if (!c) return FALSE;
    for (auto& w : windows) {
        // Use is judged by the window procedure: a live window with this class's procedure blocks
        // the removal.
        if (w->proc == c->desc.lpfnWndProc) return FALSE;  // still in use
    }
    classes.erase(classes.begin() + (c - classes.data()));
    return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    WindowClass* c = findClass(className);
    if (!c || !initVideo()) return nullptr;
    // Copied now, because the procedure called below may register classes and so move what c
    // points to.
    WNDPROC proc = c->desc.lpfnWndProc;
    bool ownIcon = c->desc.hIcon == programIcon;

    RECT frame = frameFor(style);
    // A default width sets the height as well, whatever was passed for it, and gives a 640 x 480
    // client area.
    if (width == CW_USEDEFAULT) {
        width = 640 + frame.left + frame.right;
        height = 480 + frame.top + frame.bottom;
    }
    int clientWidth = std::max(1, width - frame.left - frame.right);
    int clientHeight = std::max(1, height - frame.top - frame.bottom);
    // SDL places the client area, so the frame is added: a window at (100, 100) with frame {8, 31,
    // 8, 8} has its client area at (108, 131). A default x makes y default too.
    int clientX = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : x + frame.left;
    int clientY = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : y + frame.top;

    // Created hidden; ShowWindow at the end reveals it, after the procedure has seen WM_CREATE,
    // WM_SIZE and WM_MOVE.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if ((style & WS_CAPTION) != WS_CAPTION && !(style & WS_THICKFRAME)) flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    const char* title = windowName ? windowName : "";
    SDL_Window* sdl = SDL_CreateWindow(title, clientX, clientY, clientWidth, clientHeight, flags);
    if (!sdl) {
        fprintf(stderr, "host: cannot create window \"%s\": %s\n", title, SDL_GetError());
        return nullptr;
    }
    if (ownIcon) setProgramIcon(sdl);

    auto record = std::make_unique<Window>();
    Window* w = record.get();
    w->handle = reinterpret_cast<HWND>(nextWindowId++);
    w->sdl = sdl;
    w->sdlId = SDL_GetWindowID(sdl);
    w->proc = proc;
    // Visibility is tracked in shown, so the style bit is not kept here.
    w->style = style & ~WS_VISIBLE;
    w->title = title;
    // Read back because the desktop may have granted another position or size than the one asked
    // for.
    SDL_GetWindowPosition(sdl, &w->clientX, &w->clientY);
    SDL_GetWindowSize(sdl, &w->clientWidth, &w->clientHeight);
    HWND hwnd = w->handle;
    // The record must be in the list before the first message, since SendMessageA drops messages
    // for handles it cannot find.
    windows.push_back(std::move(record));
    if (style & WS_THICKFRAME) {
        applyTrackSizes(hwnd, sdl, frame);
        // The limits just set may have changed the size.
        SDL_GetWindowSize(sdl, &w->clientWidth, &w->clientHeight);
    }

    CREATESTRUCTA create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = LONG(style);
    create.lpszName = title;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    // A procedure refuses the window by returning -1; it then still receives WM_DESTROY and
    // WM_NCDESTROY.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    w = findWindow(hwnd);
    if (!w) return nullptr;  // destroyed by its own WM_CREATE
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->clientWidth, w->clientHeight));
    // Coordinates travel as 16-bit halves: an x of -5 is packed as 0xFFFB, and GET_X_LPARAM turns
    // it back into -5 through short.
    if ((w = findWindow(hwnd))) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->clientX, w->clientY));
    if ((w = findWindow(hwnd)) && (style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
    return findWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = findWindow(hwnd);
    // The flag stops recursion: a handler of WM_DESTROY that calls DestroyWindow again gets FALSE.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    // The record stays in the list during both messages, so handlers can still query the window.
    // Its index is searched for only now, as handlers may have created or destroyed other windows.
    for (size_t i = 0; i < windows.size(); i++) {
        if (windows[i]->handle == hwnd) {
            SDL_DestroyWindow(windows[i]->sdl);
            windows.erase(windows.begin() + i);
            break;
        }
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return findWindow(hwnd) ? TRUE : FALSE; }

BOOL IsIconic(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w && w->minimized ? TRUE : FALSE;
}

// Returns whether the window was visible before, not whether the call succeeded. The record's
// state is changed before each notification, because the handlers read it.
BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    BOOL wasVisible = w->shown ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        if (!w->shown) break;
        SDL_HideWindow(w->sdl);
        w->shown = false;
        sendWindowPosChanged(hwnd, false, false, SWP_HIDEWINDOW);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // A hidden window is shown before it is minimized, so that it counts as visible.
        if (!w->shown) SDL_ShowWindow(w->sdl);
        w->shown = true;
        if (w->minimized) break;
        SDL_MinimizeWindow(w->sdl);
        // Set before the notification so that DefWindowProcA reports SIZE_MINIMIZED with a size of
        // 0 x 0.
        w->minimized = true;
        sendWindowPosChanged(hwnd, true, false, SWP_SHOWWINDOW);
        break;
    case SW_SHOWMAXIMIZED:
        if (!w->shown) SDL_ShowWindow(w->sdl);
        w->shown = true;
        SDL_MaximizeWindow(w->sdl);  // the new size arrives as an SDL event
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        if (w->minimized || w->maximized) {
            if (!w->shown) SDL_ShowWindow(w->sdl);
            w->shown = true;
            SDL_RestoreWindow(w->sdl);
            w->minimized = false;
            // The client area is visible again and needs a full repaint.
            w->updatePending = true;
            sendWindowPosChanged(hwnd, true, false, SWP_SHOWWINDOW);
            break;
        }
        // A window neither minimized nor maximized has nothing to restore, so it is merely shown.
        [[fallthrough]];
    default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
        if (w->shown) break;
        SDL_ShowWindow(w->sdl);
        w->shown = true;
        w->updatePending = true;
        sendWindowPosChanged(hwnd, false, false, SWP_SHOWWINDOW);
        break;
    }
    return wasVisible;
}

// The title changes only when the window's procedure passes WM_SETTEXT on to DefWindowProcA, or
// handles it likewise.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!findWindow(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// Cuts the title to fit and always terminates it: "Tavik" in a buffer of 4 becomes "Tav", and 3 is
// returned.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int bufferSize) {
    Window* w = findWindow(hwnd);
    if (!w || !buffer || bufferSize <= 0) return 0;
    size_t n = std::min(w->title.size(), size_t(bufferSize - 1));
    memcpy(buffer, w->title.data(), n);
    buffer[n] = '\0';
    return int(n);
}

// Turns a client rectangle into the outer one: {0, 0, 640, 480} with frame {8, 31, 8, 8} becomes
// {-8, -31, 648, 488}. CreateWindowExA takes the same frame off 656 x 519 and arrives at 640 x 480
// again.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    if (!rect) return FALSE;
    RECT frame = frameFor(style);
    rect->left -= frame.left;
    rect->top -= frame.top + (menu ? 20 : 0);
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = findWindow(hwnd);
    if (!w || !rect) return FALSE;
    *rect = w->minimized ? RECT{0, 0, 0, 0} : RECT{0, 0, w->clientWidth, w->clientHeight};
    return TRUE;
}

// Computed from the stored client area, not asked of the desktop: 640 x 480 at (108, 131) with
// frame {8, 31, 8, 8} gives {100, 100, 756, 619}. A minimized window keeps only the size of its
// frame.
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = findWindow(hwnd);
    if (!w || !rect) return FALSE;
    RECT frame = frameFor(w->style);
    int width = w->minimized ? 0 : w->clientWidth;
    int height = w->minimized ? 0 : w->clientHeight;
    *rect = RECT{w->clientX - frame.left, w->clientY - frame.top, w->clientX + width + frame.right,
                 w->clientY + height + frame.bottom};
    return TRUE;
}

// Client coordinates start inside the frame, so only the client origin is added; ScreenToClient
// subtracts it.
BOOL ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = findWindow(hwnd);
    if (!w || !point) return FALSE;
    point->x += w->clientX;
    point->y += w->clientY;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = findWindow(hwnd);
    if (!w || !point) return FALSE;
    point->x -= w->clientX;
    point->y -= w->clientY;
    return TRUE;
}

// Null counts as empty, as do reversed edges.
BOOL IsRectEmpty(const RECT* rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

// A null rectangle means the whole window, so it is tested before IsRectEmpty, which would call it
// empty. An empty rectangle succeeds and marks nothing.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL /*erase*/) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    // The whole client area is repainted: the one caller invalidates it all.
    if (!rect || !IsRectEmpty(rect)) w->updatePending = true;
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* /*rect*/) {
    Window* w = findWindow(hwnd);
    if (!w) return FALSE;
    w->updatePending = false;
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    Window* w = findWindow(hwnd);
    if (!w || !paint) return nullptr;
    memset(paint, 0, sizeof *paint);
    paint->hdc = paintContext;
    // rcPaint stays all zero, and so empty, when no repaint is pending or the window is hidden or
    // minimized. The pending mark is cleared in either case.
    bool showsSomething = w->updatePending && w->shown && !w->minimized;
    if (showsSomething) paint->rcPaint = RECT{0, 0, w->clientWidth, w->clientHeight};
    w->updatePending = false;
    return paintContext;
}

BOOL EndPaint(HWND /*hwnd*/, const PAINTSTRUCT* /*paint*/) { return TRUE; }

// Runs the procedure at once on the caller's stack and returns its result. A dead handle gives 0,
// the same as many handled messages.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // Stored in the record as well, where GetWindowTextA reads it.
        w->title = text ? text : "";
        SDL_SetWindowTitle(w->sdl, w->title.c_str());
        return TRUE;
    }
    case WM_NCCREATE: return TRUE;
    // A procedure that handles this message without passing it on here gets no WM_SIZE or WM_MOVE
    // from it.
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos) return 0;
        if (!(pos->flags & SWP_NOSIZE)) {
            // Minimized is tested first, as a window can carry both marks.
            WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
            int width = w->minimized ? 0 : w->clientWidth;
            int height = w->minimized ? 0 : w->clientHeight;
            SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(width, height));
        }
        // Looked up again because the WM_SIZE handler may have destroyed the window.
        if (!(pos->flags & SWP_NOMOVE) && (w = findWindow(hwnd)))
            SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->clientX, w->clientY));
        return 0;
    }
    default: return 0;
    }
}
