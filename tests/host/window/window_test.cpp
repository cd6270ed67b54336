// Window creation and destruction, geometry, painting and window-state
// messages, on the offscreen driver.

#include "tests/host/window/recorder.h"

#include "host/monitor.h"
#include "host/sdl_window.h"

#include <cstring>
#include <string>

namespace {

// data1 and data2 are the new position for a move, the new width and height for a resize, and
// unused for the rest. SDL_PushEvent only delivers the report: the SDL window itself stays as it
// was, so what the tests then see comes from the handling of the event.
SDL_Event windowEvent(Uint32 windowId, Uint8 event, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Compares edges, so two empty rectangles in different places are unequal; the tests use
// IsRectEmpty where just emptiness counts.
bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Creation sends WM_CREATE (the procedure shows the window there), then the
// size; a client rectangle enlarged by AdjustWindowRect gives back exactly
// that client size, for the windowed and the fullscreen style.
TEST(HostWindow, CreationSendsCreateThenSizeAndKeepsTheAdjustedClientSize) {
    registerTestClass();
    struct Case {
        DWORD style;
        int width, height;
    } cases[] = {{WS_OVERLAPPEDWINDOW, 800, 600}, {WS_POPUP, 640, 480}, {WS_OVERLAPPEDWINDOW, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        RECT rect{0, 0, c.width, c.height};
        ASSERT_TRUE(AdjustWindowRect(&rect, c.style, FALSE));
        if (c.style == WS_OVERLAPPEDWINDOW) {
            EXPECT_LT(rect.left, 0);
            EXPECT_LT(rect.top, 0);
        }
        received.clear();
        // The class was registered as "Tavik"; names match whatever their case. The size passed is
        // that of the whole window, frame included, hence the differences of the adjusted edges.
        HWND hwnd = CreateWindowExA(0, "tavik", "Title", c.style, 10, 20, rect.right - rect.left,
                                    rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        // A resizable window first asks for its track sizes (the test's
        // procedure leaves the defaults, which limit nothing here).
        bool resizable = (c.style & WS_THICKFRAME) != 0;
        ASSERT_FALSE(received.empty());
        // WS_THICKFRAME is part of WS_OVERLAPPEDWINDOW but not of WS_POPUP, so the popup case must
        // not start with this message.
        EXPECT_EQ(received[0].message == WM_GETMINMAXINFO, resizable);
        if (received[0].message == WM_GETMINMAXINFO) received.erase(received.begin());
        ASSERT_GE(received.size(), 3u);
        EXPECT_EQ(received[0].message, UINT(WM_CREATE));
        // ShowWindow inside WM_CREATE: shown, neither moved nor resized.
        EXPECT_EQ(received[1].message, UINT(WM_WINDOWPOSCHANGED));
        EXPECT_TRUE(received[1].posFlags & SWP_NOSIZE);
        EXPECT_TRUE(received[1].posFlags & SWP_SHOWWINDOW);
        EXPECT_EQ(received[2].message, UINT(WM_SIZE));
        EXPECT_EQ(LOWORD(received[2].lParam), c.width);
        EXPECT_EQ(HIWORD(received[2].lParam), c.height);

        RECT client;
        ASSERT_TRUE(GetClientRect(hwnd, &client));
        EXPECT_TRUE(sameRect(client, RECT{0, 0, c.width, c.height}));
        SDL_Window* sdl = hostSDLWindow(hwnd);
        ASSERT_NE(sdl, nullptr);
        EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);

        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        // The window's outer corner is at (10, 20), and the client area starts one frame thickness
        // further in. With a left edge of -8, for example, it would start at x = 18.
        EXPECT_EQ(origin.x, 10 - rect.left);
        EXPECT_EQ(origin.y, 20 - rect.top);

        received.clear();
        // WM_DESTROY is sent inside the call and so is recorded before any pumping, whereas the
        // quit message posted for it waits in the queue.
        ASSERT_TRUE(DestroyWindow(hwnd));
        EXPECT_EQ(hostSDLWindow(hwnd), nullptr);
        EXPECT_FALSE(IsWindow(hwnd));
        ASSERT_FALSE(only(WM_DESTROY).empty());
        pumpAll();
        auto quits = only(WM_QUIT);
        ASSERT_EQ(quits.size(), 1u);
        EXPECT_EQ(quits[0].wParam, 0u);
    }
}

// A resizable window is held to the track sizes its procedure gives in
// WM_GETMINMAXINFO, at creation and when the desktop resizes it.
LRESULT limitingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_GETMINMAXINFO) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Track sizes are those of the whole window, so the wished client sizes, 100 by 80 and 500 by
    // 400, are first enlarged by the frame.
    RECT least{0, 0, 100, 80}, largest{0, 0, 500, 400};
    AdjustWindowRect(&least, WS_OVERLAPPEDWINDOW, FALSE);
    AdjustWindowRect(&largest, WS_OVERLAPPEDWINDOW, FALSE);
    MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
    limits->ptMinTrackSize = POINT{least.right - least.left, least.bottom - least.top};
    limits->ptMaxTrackSize = POINT{largest.right - largest.left, largest.bottom - largest.top};
    return 0;
}

TEST(HostWindow, AResizableWindowKeepsToItsTrackSizes) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = limitingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "limited";
    RegisterClassA(&wc);
    // 900 by 900 is over the maximum in both directions, so the limits must already apply while
    // the window is being made.
    HWND hwnd = CreateWindowExA(0, "limited", "Limited", WS_OVERLAPPEDWINDOW, 0, 0, 900, 900, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    SDL_Window* sdl = hostSDLWindow(hwnd);
    // Width and height are limited separately: 900 by 300 becomes 500 by 300, 300 by 900 becomes
    // 300 by 400, and 200 by 150 stays as it is.
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {{900, 300, 500, 300}, {300, 900, 300, 400}, {10, 10, 100, 80}, {200, 150, 200, 150}};
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 500) << "made at most as large as the largest track size";
    EXPECT_EQ(h, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // No message is pumped between setting and reading the size, so the limits must already be
        // held by the SDL window, which clamps the request itself.
        SDL_SetWindowSize(sdl, c.width, c.height);
        SDL_GetWindowSize(sdl, &w, &h);
        EXPECT_EQ(w, c.expectedWidth);
        EXPECT_EQ(h, c.expectedHeight);
    }
    DestroyWindow(hwnd);
    // Comes after DestroyWindow, since Win32 does not unregister a class that still has windows.
    UnregisterClassA("limited", wc.hInstance);
}

TEST(HostWindow, ClassesAndCreationFailuresAreReported) {
    registerTestClass();
    WNDCLASSA wc{};
    wc.lpfnWndProc = recordingWindowProc;
    // Differs from the registered "Tavik" in case only, which makes it the same name.
    wc.lpszClassName = "TAVIK";
    EXPECT_EQ(RegisterClassA(&wc), 0) << "a second class of the same name";
    wc.lpfnWndProc = nullptr;
    wc.lpszClassName = "Other";
    EXPECT_EQ(RegisterClassA(&wc), 0) << "a class without a window procedure";
    EXPECT_EQ(RegisterClassA(nullptr), 0);

    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);

    // A window SDL refuses to make: null, and the procedure never hears of it.
    received.clear();
    testing::internal::CaptureStderr();
    // WS_POPUP matters here: a resizable style would first ask for the track sizes, as the
    // creation test shows, and received might then not be empty.
    EXPECT_EQ(CreateWindowExA(0, "Tavik", "x", WS_POPUP, 0, 0, 100000, 100000, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    std::string reason = testing::internal::GetCapturedStderr();
    EXPECT_NE(reason.find("cannot create window"), std::string::npos) << reason;
    EXPECT_TRUE(received.empty());
}

// A procedure that refuses creation: CreateWindowExA gives null and the
// window is gone.
LRESULT refusingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // -1 from WM_CREATE is how a Win32 procedure refuses the window. The other messages go to the
    // default handling, and unlike recordingWindowProc this procedure posts no quit message of its
    // own.
    return message == WM_CREATE ? -1 : DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(HostWindow, RefusedCreationGivesNull) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = refusingProc;
    wc.lpszClassName = "Refusing";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(CreateWindowExA(0, "Refusing", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(UnregisterClassA("Refusing", nullptr));
}

TEST_F(WindowTest, HandlesThatAreNotLiveWindowsAreRefused) {
    // Non-null but not the handle of a window, so each call has to look the handle up and must not
    // read through it.
    HWND bogus = reinterpret_cast<HWND>(uintptr_t(0x1234));
    RECT rect;
    POINT point{0, 0};
    PAINTSTRUCT paint;
    for (HWND h : {HWND(nullptr), bogus}) {
        EXPECT_EQ(hostSDLWindow(h), nullptr);
        EXPECT_FALSE(GetClientRect(h, &rect));
        EXPECT_FALSE(SetWindowTextA(h, "x"));
        EXPECT_FALSE(ClientToScreen(h, &point));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(InvalidateRect(h, nullptr, FALSE));
        EXPECT_EQ(BeginPaint(h, &paint), nullptr);
        EXPECT_FALSE(DestroyWindow(h));
    }
    DestroyWindow(hwnd);
    EXPECT_FALSE(GetClientRect(hwnd, &rect)) << "a destroyed window";
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
}

TEST_F(WindowTest, SetWindowTextChangesTheTitle) {
    ASSERT_TRUE(SetWindowTextA(hwnd, "Varenna (320x200)"));
    char title[64];
    // 17 characters without the NUL: 7 for the word, 1 for the space and 9 for the size in
    // brackets.
    EXPECT_EQ(GetWindowTextA(hwnd, title, sizeof title), 17);
    EXPECT_STREQ(title, "Varenna (320x200)");
    EXPECT_STREQ(SDL_GetWindowTitle(hostSDLWindow(hwnd)), "Varenna (320x200)");
    EXPECT_EQ(GetWindowTextA(hwnd, title, 4), 3) << "cut to the buffer";
    EXPECT_STREQ(title, "Var");
}

TEST_F(WindowTest, ScreenAndClientCoordinatesAreInverse) {
    // x = -7 lies left of the client area; the conversion must only shift the point, not clip it.
    POINT p{-7, 33};
    ASSERT_TRUE(ClientToScreen(hwnd, &p));
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, -7);
    EXPECT_EQ(p.y, 33);
}

TEST_F(WindowTest, TheMonitorGivesAWorkAreaInsideItsBounds) {
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor, hostMonitorFromDisplay(0));
    EXPECT_EQ(hostMonitorFromDisplay(SDL_GetNumVideoDisplays()), nullptr);
    MONITORINFO info{};
    EXPECT_FALSE(GetMonitorInfoA(monitor, &info)) << "cbSize not set";
    info.cbSize = sizeof info;
    // 4 bytes for cbSize, 16 for each of the two rectangles and 4 for dwFlags. GetMonitorInfoA
    // refuses a structure whose cbSize is not set, so the field has to be filled in before the
    // call.
    EXPECT_EQ(info.cbSize, 40u);
    ASSERT_TRUE(GetMonitorInfoA(monitor, &info));
    EXPECT_GT(info.rcMonitor.right, info.rcMonitor.left);
    EXPECT_GE(info.rcWork.left, info.rcMonitor.left);
    EXPECT_LE(info.rcWork.right, info.rcMonitor.right);
    EXPECT_TRUE(info.dwFlags & MONITORINFOF_PRIMARY);
    EXPECT_FALSE(GetMonitorInfoA(nullptr, &info));
}

// The paint rectangle tells the program whether anything of the window
// shows: the client area while shown, empty while minimised or hidden.
TEST_F(WindowTest, PaintRectangleIsEmptyWhileMinimisedOrHidden) {
    pumpAll();
    EXPECT_TRUE(only(WM_PAINT).empty()) << "nothing invalidated";

    InvalidateRect(hwnd, nullptr, FALSE);
    pumpAll();
    auto paints = only(WM_PAINT);
    ASSERT_EQ(paints.size(), 1u) << "BeginPaint validates";
    EXPECT_TRUE(sameRect(paints[0].paint, RECT{0, 0, clientWidth, clientHeight}));

    received.clear();
    push(windowEvent(sdlId(), SDL_WINDOWEVENT_MINIMIZED));
    // The paint must come after the minimise event is handled, or it would still have the full
    // rectangle; WM_PAINT is given out when nothing else waits.
    InvalidateRect(hwnd, nullptr, FALSE);
    pumpAll();
    auto changes = only(WM_WINDOWPOSCHANGED);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].posFlags & SWP_NOSIZE);
    EXPECT_TRUE(IsRectEmpty(&changes[0].client)) << "an empty client area while minimised";
    EXPECT_TRUE(IsIconic(hwnd));
    paints = only(WM_PAINT);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_TRUE(IsRectEmpty(&paints[0].paint));

    received.clear();
    push(windowEvent(sdlId(), SDL_WINDOWEVENT_RESTORED));
    InvalidateRect(hwnd, nullptr, FALSE);
    pumpAll();
    changes = only(WM_WINDOWPOSCHANGED);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(sameRect(changes[0].client, RECT{0, 0, clientWidth, clientHeight}));
    paints = only(WM_PAINT);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_TRUE(sameRect(paints[0].paint, RECT{0, 0, clientWidth, clientHeight}));

    received.clear();
    // The hidden window still gets its WM_PAINT; only the empty rectangle tells that nothing
    // shows.
    ShowWindow(hwnd, SW_HIDE);
    InvalidateRect(hwnd, nullptr, FALSE);
    pumpAll();
    paints = only(WM_PAINT);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_TRUE(IsRectEmpty(&paints[0].paint));
}

TEST_F(WindowTest, MovesAndResizesReachTheProcedure) {
    POINT before{0, 0};
    ClientToScreen(hwnd, &before);
    // ClientToScreen gives the client origin, which is what SDL reports as a window's position, so
    // the step (30, 40) can be added directly.
    push(windowEvent(sdlId(), SDL_WINDOWEVENT_MOVED, before.x + 30, before.y + 40));
    push(windowEvent(sdlId(), SDL_WINDOWEVENT_SIZE_CHANGED, 500, 400));
    // SDL reports a user's resize twice; the second is no change.
    push(windowEvent(sdlId(), SDL_WINDOWEVENT_RESIZED, 500, 400));
    pumpAll();
    auto changes = only(WM_WINDOWPOSCHANGED);
    // Three events, two changes: the RESIZED event repeats the size 500 by 400 that SIZE_CHANGED
    // has already set.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].posFlags & SWP_NOSIZE) << "only moved";
    EXPECT_FALSE(changes[0].posFlags & SWP_NOMOVE);
    EXPECT_FALSE(changes[1].posFlags & SWP_NOSIZE);
    EXPECT_TRUE(sameRect(changes[1].client, RECT{0, 0, 500, 400}));
    POINT after{0, 0};
    ClientToScreen(hwnd, &after);
    EXPECT_EQ(after.x, before.x + 30);
    EXPECT_EQ(after.y, before.y + 40);

    // The default handling of WM_WINDOWPOSCHANGED reports the size as WM_SIZE.
    received.clear();
    WINDOWPOS pos{};
    pos.flags = SWP_NOMOVE;
    // Called directly because recordingWindowProc returns 0 for this message without the default
    // handling. pos has cx and cy of 0, so the 500 by 400 in WM_SIZE must come from the window
    // itself, and SWP_NOMOVE keeps WM_MOVE away.
    DefWindowProcA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    auto sizes = only(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, WPARAM(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(sizes[0].lParam), 500);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 400);
    EXPECT_TRUE(only(WM_MOVE).empty());
}

// A close request reaches the procedure; the default handling destroys the
// window, whose destruction posts the quit message, which comes after the
// messages already queued and is taken once.
TEST_F(WindowTest, CloseDestroyAndQuit) {
    push(windowEvent(sdlId(), SDL_WINDOWEVENT_CLOSE));
    pumpAll();
    ASSERT_EQ(only(WM_CLOSE).size(), 1u);
    EXPECT_TRUE(IsWindow(hwnd)) << "the procedure did not destroy it";
    EXPECT_TRUE(only(WM_QUIT).empty());

    received.clear();
    PostMessageA(hwnd, WM_USER, 1, 2);
    // Again a direct call, as the procedure only records WM_CLOSE. The window is gone when it
    // returns, with WM_DESTROY already recorded, so the WM_USER posted before it has no receiver
    // left.
    DefWindowProcA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    ASSERT_EQ(only(WM_DESTROY).size(), 1u);
    pumpAll();
    EXPECT_TRUE(only(WM_USER).empty()) << "messages of a destroyed window are dropped";
    ASSERT_EQ(only(WM_QUIT).size(), 1u);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "nothing is left";
}

TEST_F(WindowTest, PostedMessagesComeInOrderAndPeekWithoutRemoveKeepsThem) {
    PostMessageA(hwnd, WM_USER, 1, 0);
    PostMessageA(hwnd, WM_USER + 1, 2, 0);
    // The queue now holds WM_USER, WM_USER + 1 and the quit with code 3. The first peek leaves all
    // of them, the filtered one takes the second, and the unfiltered ones take WM_USER and then
    // the quit, which comes last and just once.
    PostQuitMessage(3);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u) << "the filter skips the first";
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}
