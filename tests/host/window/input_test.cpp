// Keyboard, mouse, wheel and cursor messages from injected SDL events, on
// the offscreen driver.

#include "tests/host/window/recorder.h"

#include "host/cursor.h"
#include "host/drop_files.h"
#include "host/global_memory.h"
#include "host/key_names.h"
#include "host/sdl_window.h"
#include "host/virtual_keys.h"

namespace {

// Positions of the Win32 key flags in lParam. A key released while Alt is held has bits 29, 30 and
// 31 set, 0xE0000000.
const DWORD altBit = 1u << 29, previousBit = 1u << 30, releaseBit = 1u << 31, extendedBit = 1u << 24;

// One injected key event and the message it must become. The modifier state travels in the event
// itself because SDL_PushEvent does not press anything in SDL's own keyboard state.
struct KeyCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod;
    bool down;
    bool repeat;
    UINT message;  // 0: no message at all
    UINT vk;
    DWORD flags;  // the bits of altBit, previousBit, releaseBit, extendedBit expected set
};

// A release has previousBit and releaseBit together, an auto-repeat previousBit alone. altBit
// follows the modifiers of the event, so the release of Alt itself, sent with KMOD_NONE, is still
// a WM_SYSKEYUP but lacks it, while Ctrl+Alt+D has it on a plain WM_KEYDOWN. For letters sym
// decides: SDLK_a at the Q position gives 'A'. A sym outside the Latin letters, such as 0x430,
// falls back on the scancode.
const KeyCase keyCases[] = {
    {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true, false, WM_KEYDOWN, 'A', 0},
    {"letter released", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, false, false, WM_KEYUP, 'A', previousBit | releaseBit},
    {"shifted letter is still upper case", SDL_SCANCODE_Z, SDLK_z, KMOD_LSHIFT, true, false, WM_KEYDOWN, 'Z', 0},
    {"auto-repeat", SDL_SCANCODE_W, SDLK_w, KMOD_NONE, true, true, WM_KEYDOWN, 'W', previousBit},
    {"digit", SDL_SCANCODE_7, SDLK_7, KMOD_NONE, true, false, WM_KEYDOWN, '7', 0},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, true, false, WM_KEYDOWN, 116, 0},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, true, false, WM_KEYDOWN, 123, 0},
    {"F24", SDL_SCANCODE_F24, SDLK_F24, KMOD_NONE, true, false, WM_KEYDOWN, 135, 0},
    {"F10 is a system key", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, true, false, WM_SYSKEYDOWN, 121, 0},
    {"F10 released", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, false, false, WM_SYSKEYUP, 121, previousBit | releaseBit},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, true, false, WM_KEYDOWN, 27, 0},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, true, false, WM_KEYDOWN, 13, 0},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, true, false, WM_KEYDOWN, 13, extendedBit},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, true, false, WM_KEYDOWN, 32, 0},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, true, false, WM_KEYDOWN, 9, 0},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, true, false, WM_KEYDOWN, 46, extendedBit},
    {"Up arrow", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, true, false, WM_KEYDOWN, 38, extendedBit},
    {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, true, false, WM_KEYDOWN, 16, 0},
    {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, true, false, WM_KEYDOWN, 16, 0},
    {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, true, false, WM_KEYDOWN, 17, 0},
    {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, true, false, WM_KEYDOWN, 17, extendedBit},
    {"OEM key", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, true, false, WM_KEYDOWN, VK_OEM_1, 0},
    // Alt: the key itself and keys pressed with it are system keys.
    {"Alt pressed", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, true, false, WM_SYSKEYDOWN, 18, altBit},
    {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true, false, WM_SYSKEYDOWN, 13, altBit},
    {"Enter released under Alt", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, false, false, WM_SYSKEYUP, 13,
     altBit | previousBit | releaseBit},
    {"Alt released", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, false, false, WM_SYSKEYUP, 18, previousBit | releaseBit},
    {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, true, false, WM_SYSKEYDOWN, 18, altBit | extendedBit},
    {"Alt+F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, true, false, WM_SYSKEYDOWN, 115, altBit},
    {"Ctrl+Alt+key is not a system key", SDL_SCANCODE_D, SDLK_d, KMOD_LALT | KMOD_LCTRL, true, false, WM_KEYDOWN, 'D',
     altBit},
    // Letters by layout, everything else by position.
    {"French A (the Q position)", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, true, false, WM_KEYDOWN, 'A', 0},
    {"French M (beside L)", SDL_SCANCODE_SEMICOLON, SDLK_m, KMOD_NONE, true, false, WM_KEYDOWN, 'M', 0},
    {"French 1 (types &)", SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_NONE, true, false, WM_KEYDOWN, '1', 0},
    {"Cyrillic letter by position", SDL_SCANCODE_F, SDL_Keycode(0x430), KMOD_NONE, true, false, WM_KEYDOWN, 'F', 0},
    {"keypad 7 with Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, true, false, WM_KEYDOWN, VK_NUMPAD7, 0},
    {"keypad 7 without Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, true, false, WM_KEYDOWN, VK_HOME, 0},
    // Keys without a virtual-key code are not misreported as another key.
    {"unknown key", SDL_SCANCODE_INTERNATIONAL9, SDLK_UNKNOWN, KMOD_NONE, true, false, 0, 0, 0},
    {"unknown key with Alt", SDL_SCANCODE_AUDIOREWIND, SDLK_AUDIOREWIND, KMOD_LALT, true, false, 0, 0, 0},
};

// The offsets should agree with the step from the previous motion: after (10, 10), a motion to
// (12, 11) carries (2, 1). After a SetCursorPos they count from the point it warps to.
SDL_Event motion(Uint32 windowId, int x, int y, int xrel, int yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

SDL_Event wheel(Uint32 windowId, float notches, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId;
    e.wheel.preciseY = notches;
    // The cast truncates towards zero, so half a notch leaves 0 here; a delta of 60 can come only
    // from preciseY.
    e.wheel.y = int(notches);
    e.wheel.direction = direction;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

}  // namespace

TEST_F(WindowTest, KeysArriveAsVirtualKeyCodesWithTheirFlags) {
    const DWORD checkedBits = altBit | previousBit | releaseBit | extendedBit;
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(c.what);
        received.clear();
        SDL_Event e{};
        e.type = c.down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = sdlId();
        e.key.state = c.down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = c.repeat;
        e.key.keysym.scancode = c.scancode;
        e.key.keysym.sym = c.sym;
        e.key.keysym.mod = c.mod;
        push(e);
        pumpAll();
        std::vector<Received> keys;
        for (const Received& r : received) {
            // In the Win32 numbering this range runs from 0x100 to 0x105 and also takes in WM_CHAR
            // and WM_DEADCHAR, so a stray character message would break the count of one. pumpAll
            // does not call TranslateMessage, which is what makes them from keys in Win32.
            if (r.message >= WM_KEYDOWN && r.message <= WM_SYSKEYUP) keys.push_back(r);
        }
        if (c.message == 0) {
            EXPECT_TRUE(keys.empty());
            continue;
        }
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].message, c.message);
        EXPECT_EQ(keys[0].wParam, WPARAM(c.vk));
        EXPECT_EQ(DWORD(keys[0].lParam) & checkedBits, c.flags);
        EXPECT_EQ(LOWORD(keys[0].lParam), 1) << "repeat count";
    }
}

// The names a key dialog shows: the key's own name, modifiers without a
// side, and none for a code no key produces.
TEST(HostKeyNames, VirtualKeysAreNamedAsTheKeyboardNamesThem) {
    struct {
        UINT vk;
        const char* name;
    } cases[] = {
        {'A', "A"},
        {'7', "7"},
        {VK_UP, "Up"},
        {VK_F1 + 8, "F9"},
        {VK_RETURN, "Return"},
        {VK_SPACE, "Space"},
        {VK_CONTROL, "Ctrl"},
        {VK_SHIFT, "Shift"},
        {VK_MENU, "Alt"},
        {VK_NUMPAD4, "Keypad 4"},
        {VK_DELETE, "Delete"},
    };
    for (auto& c : cases) {
        const char* name = virtualKeyName(c.vk);
        ASSERT_NE(name, nullptr) << c.vk;
        EXPECT_STREQ(name, c.name) << c.vk;
    }
    EXPECT_EQ(virtualKeyName(0), nullptr);
    EXPECT_EQ(virtualKeyName(0xFF), nullptr);
}

TEST_F(WindowTest, MouseMovesAndButtonsCarryClientCoordinates) {
    push(motion(sdlId(), 10, 20, 10, 20));
    // One event serves all five button pushes: only type and button change, so the position (3, 4)
    // holds throughout.
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = sdlId();
    button.button.button = SDL_BUTTON_LEFT;
    button.button.x = 3;
    button.button.y = 4;
    push(button);
    button.type = SDL_MOUSEBUTTONUP;
    push(button);
    // The button events between the two motions keep them from being combined, so both arrive;
    // adjacent motions would give one.
    push(motion(sdlId(), -5, 300, -15, 280));  // outside the client area while dragging
    button.button.button = SDL_BUTTON_RIGHT;
    button.type = SDL_MOUSEBUTTONDOWN;
    push(button);
    button.type = SDL_MOUSEBUTTONUP;
    push(button);
    button.button.button = SDL_BUTTON_MIDDLE;
    // type is still SDL_MOUSEBUTTONUP, so the middle button is released without a press and the
    // expected list ends in a lone WM_MBUTTONUP.
    push(button);
    pumpAll();

    auto moves = only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 20);
    // -5 is stored in the low word as 0xFFFB; reading it with LOWORD instead of GET_X_LPARAM would
    // give 65531.
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), -5) << "signed 16-bit";
    EXPECT_EQ(GET_Y_LPARAM(moves[1].lParam), 300);

    std::vector<UINT> buttons;
    for (const Received& r : received) {
        // The range starts one above WM_MOUSEMOVE and includes the double-click messages, so an
        // unwanted WM_LBUTTONDBLCLK would show up as a mismatch.
        if (r.message >= WM_LBUTTONDOWN && r.message <= WM_MBUTTONUP) buttons.push_back(r.message);
    }
    std::vector<UINT> expected = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONUP};
    EXPECT_EQ(buttons, expected);
    auto downs = only(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 3);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 4);
}

// As on the desktop the program was made for, moves that pile up in the
// queue arrive as one at the latest position; mouse look depends on it: each
// re-centring is answered by the next move, not by one already waiting.
TEST_F(WindowTest, MovesWaitingInTheQueueAreCombined) {
    push(motion(sdlId(), 10, 10, 10, 10));
    push(motion(sdlId(), 12, 11, 2, 1));
    push(motion(sdlId(), 15, 13, 3, 2));
    pumpAll();
    auto moves = only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 15);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 13);

    // SetCursorPos's own move is not merged with the user's next one.
    received.clear();
    // The centre of the 320 by 200 client area is (160, 100). SetCursorPos takes screen
    // coordinates, while the injected motions and the lParam of WM_MOUSEMOVE are relative to the
    // client area.
    POINT centre{clientWidth / 2, clientHeight / 2};
    ClientToScreen(hwnd, &centre);
    SetCursorPos(centre.x, centre.y);
    push(motion(sdlId(), clientWidth / 2 + 4, clientHeight / 2, 4, 0));
    push(motion(sdlId(), clientWidth / 2 + 6, clientHeight / 2, 2, 0));
    pumpAll();
    moves = only(WM_MOUSEMOVE);
    // The two user motions merge into one at x = 166, and the warp's move at x = 160 stays apart.
    // If all three merged, the program could not tell its own re-centring from the user's
    // movement.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), clientWidth / 2);
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), clientWidth / 2 + 6);
}

SDL_Event dropEvent(Uint32 type, Uint32 windowId, const char* text) {
    SDL_Event e{};
    e.type = type;
    e.drop.windowID = windowId;
    // SDL's convention is that whoever takes a drop event frees its file with SDL_free, so the
    // text must be a heap copy from SDL's allocator and not the literal itself.
    e.drop.file = text ? SDL_strdup(text) : nullptr;
    return e;
}

// Each dropped file is one WM_DROPFILES whose block names it; dropped text
// and drops on a window that is not ours give nothing.
TEST_F(WindowTest, ADroppedFileArrivesAsADropBlockNamingIt) {
    push(dropEvent(SDL_DROPTEXT, sdlId(), "some text"));
    push(dropEvent(SDL_DROPFILE, sdlId() + 100, "/elsewhere.png"));
    push(dropEvent(SDL_DROPFILE, sdlId(), "/tmp/a picture.png"));
    push(dropEvent(SDL_DROPFILE, sdlId(), "/tmp/\xc3\xa9t\xc3\xa9.jpg"));
    pumpAll();
    auto drops = only(WM_DROPFILES);
    ASSERT_EQ(drops.size(), 2u);

    HDROP drop = HDROP(drops[0].wParam);
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 1u);
    EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), 18u) << "the length without its NUL";
    char name[64];
    EXPECT_EQ(DragQueryFileA(drop, 0, name, sizeof name), 18u);
    EXPECT_STREQ(name, "/tmp/a picture.png");
    // A buffer of 5 holds the four characters of "/tmp" and the NUL; the result counts the
    // characters without it.
    EXPECT_EQ(DragQueryFileA(drop, 0, name, 5), 4u) << "cut to the buffer, with its NUL";
    EXPECT_STREQ(name, "/tmp");
    EXPECT_EQ(DragQueryFileA(drop, 1, name, sizeof name), 0u) << "no second file";
    // The receiver owns the block. The recording procedure does not release it, so the handle
    // stays good after pumpAll and the test has to finish both drops itself.
    DragFinish(drop);
    EXPECT_EQ(GlobalSize(drop), 0u) << "released";
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 0u) << "a stale handle names nothing";

    drop = HDROP(drops[1].wParam);
    // 14 counts bytes, not characters: 5 for /tmp/, 2 for each accented letter, 1 for the t and 4
    // for .jpg.
    ASSERT_EQ(DragQueryFileA(drop, 0, name, sizeof name), 14u);
    EXPECT_STREQ(name, "/tmp/\xc3\xa9t\xc3\xa9.jpg") << "UTF-8 bytes as they are";
    DragFinish(drop);
}

// 120 per notch, in the direction of the wheel, at the pointer's screen
// position; fractions of a notch from precise wheels arrive as finer deltas,
// and movement below one unit is carried to the next event.
TEST_F(WindowTest, WheelDeltasAreInUnitsOf120AtScreenPositions) {
    struct Case {
        const char* what;
        std::vector<float> notches;
        Uint32 direction;
        std::vector<int> deltas;
    } cases[] = {
        {"one notch away", {1}, SDL_MOUSEWHEEL_NORMAL, {120}},
        {"two notches toward", {-2}, SDL_MOUSEWHEEL_NORMAL, {-240}},
        {"flipped", {1}, SDL_MOUSEWHEEL_FLIPPED, {-120}},
        {"half notches", {0.5f, 0.5f}, SDL_MOUSEWHEEL_NORMAL, {60, 60}},
        {"below one unit, carried", {0.3f / 120, 0.3f / 120, 0.3f / 120}, SDL_MOUSEWHEEL_NORMAL, {1}},
    };
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        for (float n : c.notches) push(wheel(sdlId(), n, 12, 34, c.direction));
        pumpAll();
        auto wheels = only(WM_MOUSEWHEEL);
        ASSERT_EQ(wheels.size(), c.deltas.size());
        for (size_t i = 0; i < wheels.size(); i++) {
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[i].wParam), c.deltas[i]);
            // Wheel messages carry screen coordinates, unlike the move and button messages, so the
            // client position (12, 34) is offset by the client origin.
            EXPECT_EQ(GET_X_LPARAM(wheels[i].lParam), origin.x + 12);
            EXPECT_EQ(GET_Y_LPARAM(wheels[i].lParam), origin.y + 34);
        }
    }
}

// Mouse look re-centres the cursor after every move and ignores the next
// move: each SetCursorPos must produce exactly one WM_MOUSEMOVE, also when
// the cursor is already there, and SDL's own report of the warp none.
TEST_F(WindowTest, EachSetCursorPosGivesExactlyOneMove) {
    POINT centre{clientWidth / 2, clientHeight / 2};
    ClientToScreen(hwnd, &centre);
    // The first round may really move the cursor; in the next two it is already at the centre,
    // where a warp that changes nothing must still give its one move.
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        received.clear();
        ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
        pumpAll();
        auto moves = only(WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), clientWidth / 2);
        EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), clientHeight / 2);
        POINT now;
        ASSERT_TRUE(GetCursorPos(&now));
        EXPECT_EQ(now.x, centre.x);
        EXPECT_EQ(now.y, centre.y);
    }
    // A move the program has not taken yet when it re-centres is not
    // swallowed: it follows the warp's move, continuing from the centre.
    received.clear();
    // Pushed before the warp but expected after it: the moves must come as (160, 100), then (165,
    // 98), the centre plus the relative step (5, -2).
    push(motion(sdlId(), clientWidth / 2 + 5, clientHeight / 2 - 2, 5, -2));
    SetCursorPos(centre.x, centre.y);
    pumpAll();
    auto moves = only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), clientWidth / 2);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), clientHeight / 2);
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), clientWidth / 2 + 5);
    EXPECT_EQ(GET_Y_LPARAM(moves[1].lParam), clientHeight / 2 - 2);
    POINT now;
    GetCursorPos(&now);
    // The injected motion does not move SDL's own pointer, so the extra (5, -2) can only come from
    // the event that was delivered.
    EXPECT_EQ(now.x, centre.x + 5);
    EXPECT_EQ(now.y, centre.y - 2);
}

// The cursor shows while the counter is 0 or more. It must start at 0 here: two hides take it to
// -2, the first show to -1, still hidden, and the second to 0, visible again. The test leaves the
// counter as it found it, and SDL_QUERY reads the state without changing it.
TEST(HostCursor, ShowCursorKeepsADisplayCounter) {
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}
