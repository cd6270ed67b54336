/*
 * Reads a window's pixels back as packed RGB and hands a window the keyboard focus. Each call
 * opens its own connection to the X server and closes it before returning, so no state is kept
 * between calls.
 */
#include "tests/platform/device/x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Counts the zero bits below a channel's mask: 0xff00 gives 8. A zero mask gives 0; without that
// test the loop would not end.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

}  // namespace

bool readXWindow(unsigned long window, XPicture& picture) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XWindowAttributes attributes;
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, window, &attributes))
        image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                          ZPixmap);
    if (image) {
        picture.width = image->width;
        picture.height = image->height;
        picture.rgb.resize(size_t(image->width) * image->height * 3);
        int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
        unsigned char* out = picture.rgb.data();
        for (int y = 0; y < image->height; y++) {
            for (int x = 0; x < image->width; x++) {
                // Masking before shifting isolates one channel: with the green mask 0xff00,
                // 0x336699 becomes 0x6600 and then 0x66. Masks of 8 bits give the full range 0 to
                // 255.
                unsigned long p = XGetPixel(image, x, y);
                *out++ = (unsigned char)((p & image->red_mask) >> rs);
                *out++ = (unsigned char)((p & image->green_mask) >> gs);
                *out++ = (unsigned char)((p & image->blue_mask) >> bs);
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return image != nullptr;
}

bool giveKeyboardFocus(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    // Waits until the server has processed the request, so the focus change is not still queued
    // when the caller sends keys.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
