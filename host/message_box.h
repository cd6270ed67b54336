#pragma once
// Message boxes.
//
// The caption and text always go to standard error as one line
// ("caption: text"). The modal box is shown as well only where a display can
// show one: not with SDL's offscreen or dummy video driver, not without an X
// or Wayland display, and not once hostShowMessageBoxes(false) was called
// (tests that run real windows call it, so that no test waits on a box).
//
// The box lives in a process of its own (SDL's), which must not outlive the
// program: a watchdog process started beside it ends it when the program
// dies (even by SIGKILL), and endMessageBox ends it on request.

#include "host/win_types.h"

enum : UINT {
    MB_OK = 0x00000000,
    MB_ICONERROR = 0x00000010,
    MB_ICONHAND = 0x00000010,
    MB_ICONWARNING = 0x00000030,
    MB_ICONINFORMATION = 0x00000040,
};
enum : int { IDOK = 1 };

// Returns IDOK (the box has only that button), or 0 if a box that should
// have been shown could not be.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

void hostShowMessageBoxes(bool show);

// Ends the box being shown, if any, as if it had been dismissed (MessageBoxA
// then returns). Safe in a signal handler: a quit signal ends the box so
// that the program can quit.
void endMessageBox();
