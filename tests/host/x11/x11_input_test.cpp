// A real X window: keys typed and mouse moves made with xdotool arrive as
// the program expects them, and mouse look's re-centring gives exactly one
// move per warp.

#include "host/cursor.h"
#include "host/message_box.h"
#include "host/message_queue.h"
#include "host/sdl_window.h"
#include "host/virtual_keys.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Message> messages;
// Mouse look as the program does it: while captured, every other move is a
// real one, answered by re-centring the cursor; the move in between is the
// re-centring's own and is ignored.
bool mouseLook = false;
bool skipNextMove = false;
POINT centre;
int realMoves = 0;
long turnedX = 0, turnedY = 0;  // sum of the real moves' offsets from the centre

LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: ShowWindow(hwnd, SW_SHOW); return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_MOUSEMOVE:
        messages.push_back({message, wParam, lParam});
        if (mouseLook) {
            skipNextMove = !skipNextMove;
            if (skipNextMove) {
                realMoves++;
                turnedX += GET_X_LPARAM(lParam) - 200;
                turnedY += GET_Y_LPARAM(lParam) - 150;
                SetCursorPos(centre.x, centre.y);
            }
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default:
        if ((message >= WM_KEYDOWN && message <= WM_SYSKEYUP) ||
            (message >= WM_LBUTTONDOWN && message <= WM_MOUSEWHEEL))
            messages.push_back({message, wParam, lParam});
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// At most 200 messages at a time: a fault that makes messages without end
// must fail the test, not hang it.
void pump() {
    MSG msg;
    for (int i = 0; i < 200 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); i++) DispatchMessageA(&msg);
}

// Pumps until done() holds or two seconds pass, then for a further 150 ms
// so that anything arriving late is seen too.
bool pumpUntil(const std::function<bool()>& done) {
    Uint32 start = SDL_GetTicks();
    bool reached = false;
    while (SDL_GetTicks() - start < 2000) {
        pump();
        if (done()) {
            reached = true;
            break;
        }
        SDL_Delay(5);
    }
    Uint32 settleStart = SDL_GetTicks();
    while (SDL_GetTicks() - settleStart < 150) {
        pump();
        SDL_Delay(5);
    }
    return reached;
}

// Pumps for 150 ms.
void settle() {
    pumpUntil([] { return true; });
}

std::vector<Message> of(UINT first, UINT last) {
    std::vector<Message> found;
    for (const Message& m : messages) {
        if (m.message >= first && m.message <= last) found.push_back(m);
    }
    return found;
}

std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

void xdotool(const std::string& arguments) {
    std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class X11InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "needs an X display (run under scripts/with-xvfb)";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        hostShowMessageBoxes(false);
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = windowProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(101));
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = "Tavik";
            ASSERT_NE(RegisterClassA(&wc), 0);
            registered = true;
        }
        RECT rect{0, 0, 400, 300};
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        hwnd = CreateWindowExA(0, "Tavik", "Input", WS_OVERLAPPEDWINDOW, 100, 80, rect.right - rect.left,
                               rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(hostSDLWindow(hwnd), &info)) << SDL_GetError();
        windowId = std::to_string(info.info.x11.window);
        settle();
        // Pointer inside, keyboard focus on the window, as a user would have it.
        xdotool("mousemove --window " + windowId + " 200 150");
        xdotool("windowfocus --sync " + windowId);
        settle();
        messages.clear();
        mouseLook = false;
        skipNextMove = false;
    }
    void TearDown() override {
        if (hwnd) DestroyWindow(hwnd);
        pump();
    }

    // Captures the mouse as the program does: the cursor at the client
    // centre (200, 150), then every real move answered by re-centring.
    void startMouseLook() {
        centre = POINT{200, 150};
        ClientToScreen(hwnd, &centre);
        SetCursorPos(centre.x, centre.y);
        settle();  // takes the move of that SetCursorPos
        messages.clear();
        mouseLook = true;
        skipNextMove = false;
    }

    HWND hwnd = nullptr;
    std::string windowId;
};

}  // namespace

TEST_F(X11InputTest, TheWindowCarriesItsTitleAndTheProgramsIcon) {
    ASSERT_TRUE(SetWindowTextA(hwnd, "Varenna (400x300)"));
    settle();
    std::string name = commandOutput("xprop -id " + windowId + " _NET_WM_NAME");
    EXPECT_NE(name.find("\"Varenna (400x300)\""), std::string::npos) << name;
    std::string icon = commandOutput("xprop -id " + windowId + " _NET_WM_ICON | head -2");
    EXPECT_NE(icon.find("32 x 32"), std::string::npos) << icon;
}

TEST_F(X11InputTest, TypedKeysArriveAsVirtualKeyCodes) {
    xdotool("key --delay 20 a F5 alt+Return Escape");
    std::vector<Message> keys;
    ASSERT_TRUE(pumpUntil([&] {
        keys = of(WM_KEYDOWN, WM_SYSKEYUP);
        return keys.size() >= 10;
    })) << "keys seen: "
        << keys.size();

    const DWORD altBit = 1u << 29, releaseBit = 1u << 31;
    struct Expected {
        UINT message;
        UINT vk;
        bool alt;
    } expected[] = {
        {WM_KEYDOWN, 'A', false},
        {WM_KEYUP, 'A', false},
        {WM_KEYDOWN, VK_F5, false},
        {WM_KEYUP, VK_F5, false},
        {WM_SYSKEYDOWN, VK_MENU, true},
        {WM_SYSKEYDOWN, VK_RETURN, true},
        // xdotool lets go of Alt first: Enter's release is then a plain key's.
        {WM_SYSKEYUP, VK_MENU, false},
        {WM_KEYUP, VK_RETURN, false},
        {WM_KEYDOWN, VK_ESCAPE, false},
        {WM_KEYUP, VK_ESCAPE, false},
    };
    ASSERT_EQ(keys.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < keys.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].message, expected[i].message);
        EXPECT_EQ(keys[i].wParam, WPARAM(expected[i].vk));
        EXPECT_EQ((DWORD(keys[i].lParam) & altBit) != 0, expected[i].alt);
        bool up = keys[i].message == WM_KEYUP || keys[i].message == WM_SYSKEYUP;
        EXPECT_EQ((DWORD(keys[i].lParam) & releaseBit) != 0, up);
    }
}

// A key held down repeats as further key-down messages with the
// previous-state bit set, and is released once.
TEST_F(X11InputTest, AHeldKeyRepeatsAsKeyDownMessages) {
    xdotool("keydown w sleep 1.2 keyup w");
    ASSERT_TRUE(pumpUntil([] { return !of(WM_KEYUP, WM_KEYUP).empty(); }));
    auto downs = of(WM_KEYDOWN, WM_KEYDOWN);
    ASSERT_GE(downs.size(), 2u) << "the X server repeats after its delay";
    EXPECT_EQ(DWORD(downs[0].lParam) & (1u << 30), 0u) << "the first press";
    for (size_t i = 0; i < downs.size(); i++) {
        EXPECT_EQ(downs[i].wParam, WPARAM('W'));
        if (i > 0) {
            EXPECT_NE(DWORD(downs[i].lParam) & (1u << 30), 0u) << "a repeat";
        }
    }
    EXPECT_EQ(of(WM_KEYUP, WM_KEYUP).size(), 1u);
}

TEST_F(X11InputTest, MouseMovesButtonsAndWheelCarryTheirPositions) {
    xdotool("mousemove --sync --window " + windowId + " 30 40");
    ASSERT_TRUE(pumpUntil([] { return !of(WM_MOUSEMOVE, WM_MOUSEMOVE).empty(); }));
    Message move = of(WM_MOUSEMOVE, WM_MOUSEMOVE).back();
    EXPECT_EQ(GET_X_LPARAM(move.lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(move.lParam), 40);
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    POINT client = cursor;
    ScreenToClient(hwnd, &client);
    EXPECT_EQ(client.x, 30);
    EXPECT_EQ(client.y, 40);

    messages.clear();
    xdotool("click 1 click 3 click 4 click 5");
    ASSERT_TRUE(pumpUntil([] { return of(WM_MOUSEWHEEL, WM_MOUSEWHEEL).size() >= 2; }));
    std::vector<UINT> buttons;
    for (const Message& m : of(WM_LBUTTONDOWN, WM_RBUTTONUP)) buttons.push_back(m.message);
    std::vector<UINT> expectedButtons = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
    EXPECT_EQ(buttons, expectedButtons);
    auto wheels = of(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), 120) << "away from the user";
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wParam), -120);
    EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), cursor.x) << "screen coordinates";
    EXPECT_EQ(GET_Y_LPARAM(wheels[0].lParam), cursor.y);
}

// Each real move is answered by SetCursorPos to the centre; the messages
// must alternate: the user's move away from the centre, then exactly one
// move at the centre. A warp whose echo were reported as well, or a warp to
// where the cursor already is that gave no move, would put mouse look out of
// step.
TEST_F(X11InputTest, MouseLookGetsExactlyOneMovePerWarp) {
    startMouseLook();

    // The cursor is at the centre already: the warp must still give its move.
    SetCursorPos(centre.x, centre.y);
    skipNextMove = true;  // as if a real move had just been answered
    settle();
    ASSERT_EQ(of(WM_MOUSEMOVE, WM_MOUSEMOVE).size(), 1u);
    EXPECT_FALSE(skipNextMove) << "the warp's move was taken as the re-centring's";

    for (int round = 0; round < 5; round++) {
        SCOPED_TRACE(round);
        messages.clear();
        int before = realMoves;
        xdotool("mousemove_relative --sync -- 7 -3");
        ASSERT_TRUE(pumpUntil([&] { return realMoves > before && of(WM_MOUSEMOVE, WM_MOUSEMOVE).size() >= 2; }));
        auto moves = of(WM_MOUSEMOVE, WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 2u) << "one move by the user, one by the re-centring";
        EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 207);
        EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 147);
        EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), 200);
        EXPECT_EQ(GET_Y_LPARAM(moves[1].lParam), 150);
        EXPECT_FALSE(skipNextMove) << "in step";
        POINT now;
        GetCursorPos(&now);
        EXPECT_EQ(now.x, centre.x);
        EXPECT_EQ(now.y, centre.y);
    }
}

// A user moving the mouse while frames are drawn: whatever the timing, every
// pixel moved turns the camera exactly once.
TEST_F(X11InputTest, MouseLookCountsEveryPixelOnceWhileFramesRun) {
    startMouseLook();
    turnedX = turnedY = 0;
    std::string moves;
    for (int i = 0; i < 40; i++) moves += " mousemove_relative -- 3 1 sleep 0.004";
    FILE* user = popen(("xdotool" + moves).c_str(), "r");
    ASSERT_NE(user, nullptr);
    // Frames run until every move has arrived or a deadline passes (a loaded
    // machine delivers the user's moves late, not fewer of them).
    Uint32 start = SDL_GetTicks();
    while ((turnedX < 120 || turnedY < 40) && SDL_GetTicks() - start < 10000) {
        pump();
        SDL_Delay(15);  // a frame
    }
    pclose(user);
    settle();
    std::string seen;
    for (const Message& m : of(WM_MOUSEMOVE, WM_MOUSEMOVE))
        seen += " (" + std::to_string(GET_X_LPARAM(m.lParam)) + "," + std::to_string(GET_Y_LPARAM(m.lParam)) + ")";
    EXPECT_EQ(turnedX, 120) << seen;
    EXPECT_EQ(turnedY, 40);
}
