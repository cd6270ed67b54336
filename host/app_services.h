#pragma once
// The two services every layer above host/ reports and times with: the
// renderer, the GUI and the application object all call them, so they live
// here rather than on the application object (no folder depends upwards).
//
//   errorMessage(text): a modal message box titled "Error" with an error
//     icon and no owner window; the text also goes to standard error (see
//     host/message_box.h for when the box itself is shown).
//   getTime(): seconds of the high-resolution counter as a float, counted
//     from the first call (so that a float keeps microseconds for days).
//     Monotonic.

void errorMessage(const char* text);
float getTime();
