#pragma once
// The window procedure of class "Tavik" and the shell the frame loop runs on.
//
// The procedure turns window messages into calls on the application object
// `app` (platform/entry.h); every message it handles returns 0, any other
// goes to DefWindowProcA:
//
//   WM_CREATE              show the window
//   WM_DESTROY             post the quit message
//   WM_SIZE                onSize(low word, high word)
//   WM_PAINT               windowVisible = the paint rectangle is not empty
//   WM_CLOSE               closeWindow(true) (exitDevice destroys the window)
//   WM_WINDOWPOSCHANGED    unless SWP_NOSIZE: onSize(client size) when both
//                          sides are above 0 (minimised: nothing)
//   WM_KEYDOWN             onKey(key, true)
//   WM_KEYUP, WM_SYSKEYUP  onKey(key, false)
//   WM_SYSKEYDOWN          Alt+Enter: closeWindow(false), then "Fullscreen" =
//                          the other mode, so the restart comes up in it;
//                          any other key: onKey(key, true)
//   WM_MOUSEMOVE           onMouseMove(x, y, dx, dy) against the last position
//   WM_[LR]BUTTON(DOWN|UP) onMouseButton(x, y, MOUSE_LEFT / MOUSE_RIGHT, down)
//   WM_MOUSEWHEEL          deltas add up in the wheel remainder; each whole
//                          120 is one step of onMouseWheel(client x, y, steps)
//
// The shell's state (visibility, last mouse position, wheel remainder) lives
// for the whole run; a new window does not reset it.

#include "app/shell.h"
#include "host/window.h"
#include "platform/joystick_poll.h"

LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The frame loop's view of the window layer (app/shell.h) on the host's
// message queue and joystick.
class WindowShell : public Shell {
public:
    void requestRepaint() override;
    // Dispatches until the queue is empty or the quit message is taken; the
    // messages after a quit are left for the next device life's window.
    bool pumpMessages() override;
    bool windowVisible() override;
    void sleepMilliseconds(unsigned milliseconds) override;
    bool hasJoystick() override;
    void pollJoystick() override;

    JoystickPoll joystick;
};

// Units of wheel movement that make one step.
const int WHEEL_STEP = 120;

// Adds a wheel delta to the remainder: returns the whole steps (truncated
// toward zero) and keeps the rest, with the sign of the sum, in `remainder`.
int takeWheelSteps(int delta, int& remainder);
