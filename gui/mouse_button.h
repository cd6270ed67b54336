#pragma once
// The mouse buttons the window layer reports. Only these two values are ever
// produced; the numbers are the ones the bindings and the message codes use.

enum MouseButton {
    MOUSE_LEFT = 0,
    MOUSE_RIGHT = 2,
};
