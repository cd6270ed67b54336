/*
 * Records what a test window's procedure receives in one global vector and drives the message
 * queue that feeds it. SetUp creates the window, pumps its first messages and clears the vector,
 * so a test finds just what it causes itself: push injects SDL events, pumpAll dispatches the
 * resulting messages to recordingWindowProc, and only copies out the records of one kind. Tests
 * without the fixture share the vector and must register the class and clear old records
 * themselves.
 */
#include "tests/host/window/recorder.h"

#include "host/sdl_window.h"

#include <cstdlib>

std::vector<Received> received;

namespace {
// This suite needs no display: set before SDL starts.
const int offscreen = setenv("SDL_VIDEODRIVER", "offscreen", 1);
}  // namespace

LRESULT recordingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Received r;
    r.message = message;
    r.wParam = wParam;
    r.lParam = lParam;
    switch (message) {
    case WM_CREATE:
        received.push_back(r);
        ShowWindow(hwnd, SW_SHOW);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint validates the window; without it the WM_PAINT would keep coming back and
        // pumpAll would not end.
        BeginPaint(hwnd, &paint);
        r.paint = paint.rcPaint;
        EndPaint(hwnd, &paint);
        received.push_back(r);
        return 0;
    }
    case WM_WINDOWPOSCHANGED:
        // lParam points to data that need only live during the call, so the flags are copied out
        // now.
        r.posFlags = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
        GetClientRect(hwnd, &r.client);
        received.push_back(r);
        return 0;
    case WM_CLOSE: received.push_back(r); return 0;
    case WM_DESTROY: PostQuitMessage(0); break;
    default: break;
    }
    received.push_back(r);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void pumpAll() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT belongs to no window, so it is recorded here and not dispatched.
        if (msg.message == WM_QUIT) {
            Received r;
            r.message = WM_QUIT;
            r.wParam = msg.wParam;
            received.push_back(r);
            continue;
        }
        DispatchMessageA(&msg);
    }
}

std::vector<Received> only(UINT message) {
    std::vector<Received> matching;
    for (const Received& r : received) {
        if (r.message == message) matching.push_back(r);
    }
    return matching;
}

void WindowTest::SetUpTestSuite() { registerTestClass(); }

void registerTestClass() {
    (void)offscreen;
    WNDCLASSA wc{};
    wc.lpfnWndProc = recordingWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(101));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Tavik";
    RegisterClassA(&wc);  // once per process; later suites find it registered
}

void WindowTest::SetUp() {
    RECT rect{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    hwnd = CreateWindowExA(0, "Tavik", "Test", WS_OVERLAPPEDWINDOW, 100, 50, rect.right - rect.left,
                           rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    pumpAll();
    received.clear();
}

void WindowTest::TearDown() {
    // A test may have destroyed the window already.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    pumpAll();  // take the quit message so that the next test starts clean
    received.clear();
}

Uint32 WindowTest::sdlId() const { return SDL_GetWindowID(hostSDLWindow(hwnd)); }

void WindowTest::push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
