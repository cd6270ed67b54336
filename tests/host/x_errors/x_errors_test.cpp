// A request the X server refuses (here an event sent to a window that does
// not exist, as SDL sends the end of a drop to a drag source that has quit)
// is written to standard error and the program goes on; with Xlib's own
// handler the process exited with status 1.

#include "host/window_table.h"

// Before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace {

// A window id the server never gave out: ids of other clients have other
// resource bases, and this client's base leaves the high bits clear.
const ::Window NO_SUCH_WINDOW = 0x1fffff01;

void sendToAWindowThatIsGone() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!host::initVideo()) std::exit(3);
    SDL_Window* window = SDL_CreateWindow("x errors", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) std::exit(4);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = NO_SUCH_WINDOW;
    event.xclient.format = 32;
    XSendEvent(info.info.x11.display, NO_SUCH_WINDOW, False, NoEventMask, &event);
    XSync(info.info.x11.display, False);
    std::exit(0);
}

TEST(XErrorsDeathTest, ARefusedRequestIsReportedAndTheProgramGoesOn) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs an X display (run under scripts/with-xvfb)";
    EXPECT_EXIT(sendToAWindowThatIsGone(), ::testing::ExitedWithCode(0), "the X server refused a request \\(BadWindow");
}

}  // namespace
