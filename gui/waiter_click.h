#pragma once
// The behaviour the three binding buttons share. Idle -> pushed (left press,
// or Enter/Space press) -> waiting (release inside, or Enter/Space release)
// -> idle (a capture, Delete, or for the key button Escape). While waiting a
// button holds `capturing`, so its dialog keeps giving it every mouse press.

#include "gui/push_button.h"

// Waiter click. A left press pushes and captures. A left release inside
// starts the wait (the listener is told) and keeps `capturing`; one outside
// starts none and releases `capturing`, as a push button does.
bool waiterMouseButton(PushButton* button, bool& waiting, int px, int py, MouseButton mouseButton, bool pressed);

// Keyboard start, while not waiting: Enter or Space; the release of a pushed
// button starts the wait. Other keys: false.
bool waiterKeyboardStart(PushButton* button, bool& waiting, unsigned int key, bool pressed);

// Ends a wait, whatever ended it: the button shows `newColor` and lets go of
// the pointer.
void endWait(PushButton* button, bool& waiting, const vec4& newColor);

// Colours the binding's state shows as.
extern const vec4 UNBOUND_COLOR;  // no input bound
extern const vec4 REBOUND_COLOR;  // bound in this dialog
