/*
 * Installs an Xlib error handler for the whole process that only formats and prints the error,
 * since Xlib forbids such a handler to send requests.
 */
#include "host/x_errors.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {

int reportError(Display* display, XErrorEvent* error) {
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "host: the X server refused a request (%s, request %d.%d on 0x%lx); going on\n", text,
                 int(error->request_code), int(error->minor_code), error->resourceid);
    return 0;
}

}  // namespace

void reportDisplayServerErrors() { XSetErrorHandler(reportError); }
