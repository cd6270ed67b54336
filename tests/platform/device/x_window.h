#pragma once
// What the X server shows of a window. Kept apart from the framework's
// headers: Xlib's names (Font, Window, ...) clash with ours.

#include <vector>

struct XPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // 3 bytes a pixel, rows top to bottom
};

// False when the display or the window cannot be read.
bool readXWindow(unsigned long window, XPicture& picture);

// Moves the keyboard focus away and onto the window, as a click would: the
// window learns it has the focus even when it had it already.
bool giveKeyboardFocus(unsigned long window);
