// drop_file WINDOW PATH: drops a file on an X window as a desktop file
// manager does, through the drag-and-drop protocol (XDND, version 5): enter,
// position over the window's centre, wait for the window's status, drop,
// hand over the file's URI (text/uri-list) when the window asks for the
// selection, and wait for the window to say it finished. Exit status 0 once
// the window accepted and finished, 1 otherwise (after 10 s at most).

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <poll.h>

namespace {

// State that main fills in once and both helpers read unchecked: display, source, target and the
// atoms must be set before the first sendToTarget call, and display before the first nextEvent
// call.
Display* display;
Window source, target;
Atom xdndAware, xdndSelection, xdndEnter, xdndPosition, xdndStatus, xdndDrop, xdndFinished, xdndActionCopy, uriList;

void sendToTarget(Atom type, long l1, long l2, long l3, long l4) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    // The first data word of these messages names the sending window, which tells the target where
    // to send its status and finished messages.
    event.xclient.data.l[0] = long(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// "file:///tmp/a%20b.png": everything but unreserved bytes and '/' escaped.
std::string fileUri(const std::string& path) {
    std::string uri = "file://";
    // The bytes are taken as unsigned because isalnum is undefined for negative values, and a
    // signed 0xC3 would print as FFFFFFC3 instead of C3. The path must be absolute: its leading
    // slash ends the URI's empty host part.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += char(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero: a space (0x20)
            // becomes %20.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    // Each line of a text/uri-list ends in CR LF, even a single one.
    return uri + "\r\n";
}

// The next event within the time left; false when the time is up.
bool nextEvent(XEvent* event, time_t deadline) {
    // XPending comes first because Xlib may already have queued events it read from the socket,
    // which poll would not report. Queued events are therefore delivered even past the deadline.
    while (!XPending(display)) {
        time_t now = time(nullptr);
        if (now >= deadline) return false;
        pollfd descriptor = {ConnectionNumber(display), POLLIN, 0};
        // Waits at most 100 ms so that the deadline is checked again; a timeout or an interrupted
        // poll just goes round the loop.
        poll(&descriptor, 1, 100);
    }
    XNextEvent(display, event);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: drop_file WINDOW PATH\n");
        return 2;
    }
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "drop_file: no X display\n");
        return 1;
    }
    // Base 0 takes the id in decimal or in hexadecimal with 0x.
    target = Window(std::strtoul(argv[1], nullptr, 0));
    const std::string uri = fileUri(argv[2]);
    xdndAware = XInternAtom(display, "XdndAware", False);
    xdndSelection = XInternAtom(display, "XdndSelection", False);
    xdndEnter = XInternAtom(display, "XdndEnter", False);
    xdndPosition = XInternAtom(display, "XdndPosition", False);
    xdndStatus = XInternAtom(display, "XdndStatus", False);
    xdndDrop = XInternAtom(display, "XdndDrop", False);
    xdndFinished = XInternAtom(display, "XdndFinished", False);
    xdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
    uriList = XInternAtom(display, "text/uri-list", False);

    // Never mapped: it only sends the messages and owns the selection. Ownership is taken before
    // the enter message, since the target may ask for the data from then on.
    source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, xdndSelection, source, CurrentTime);

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, target, &attributes)) {
        std::fprintf(stderr, "drop_file: no window %s\n", argv[1]);
        return 1;
    }
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                          &rootX, &rootY, &child);

    const time_t deadline = time(nullptr) + 10;
    // The top byte holds the protocol version; the clear lowest bit says that the types, at most
    // three, are all in the message itself.
    sendToTarget(xdndEnter, 5L << 24, long(uriList), None, None);
    // Root coordinates, x in the high 16 bits: (320, 240) is packed as 20971760.
    sendToTarget(xdndPosition, 0, long(rootX) << 16 | long(rootY), CurrentTime, long(xdndActionCopy));
    bool accepted = false, dropped = false, finished = false;
    XEvent event;
    while (!finished && nextEvent(&event, deadline)) {
        // Once the drop is sent, further status messages are ignored, so it is sent only once.
        if (event.type == ClientMessage && Atom(event.xclient.message_type) == xdndStatus && !dropped) {
            accepted = (event.xclient.data.l[1] & 1) != 0;
            if (!accepted) break;
            sendToTarget(xdndDrop, 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (event.type == SelectionRequest) {
            XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply = {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None tells the requestor that the conversion was refused, which stays the answer for
            // types other than the URI list.
            reply.xselection.property = None;
            if (request.target == uriList) {
                // Older clients may name no property; the target atom then serves as its name. The
                // data must be stored before the notification goes out, because the requestor
                // reads it on that signal.
                Atom property = request.property != None ? request.property : request.target;
                XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uri.data()), int(uri.size()));
                reply.xselection.property = property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (event.type == ClientMessage && Atom(event.xclient.message_type) == xdndFinished) {
            finished = true;
        }
    }
    XCloseDisplay(display);
    // Also reached when no status came before the deadline.
    if (!accepted)
        std::fprintf(stderr, "drop_file: the window did not accept the drop\n");
    else if (!finished)
        std::fprintf(stderr, "drop_file: the window did not finish the drop\n");
    return accepted && finished ? 0 : 1;
}
