#pragma once
// The two services every layer above host/ reports and times with: the
// renderer, the GUI and the application object all call them, so they live
// here rather than on the application object (no folder depends upwards).
//
//   errorMessage(text): a modal message box titled "Error" with an error
//     icon and no owner window; the text also goes to standard error (see
//     host/message_box.h for when the box itself is shown).
//   getPreciseTime(): seconds of the high-resolution counter as a double,
//     counted from the first call; a double keeps sub-microsecond steps for
//     centuries, so differences of it are exact enough for frame times.
//     Monotonic.
//   getTime(): the same as a float. A float's step grows with its value: 1 us
//     near 8 s, 61 us after ten minutes, 7.8 ms after a day. Use it for
//     short measurements only; take differences of getPreciseTime for
//     anything that runs as long as the program.

void errorMessage(const char* text);
double getPreciseTime();
float getTime();

#include <string>

// While one is alive, errorMessage on the thread that made it adds its text
// here (each message on a line of its own) instead of showing a box or
// writing to standard error: for operations whose failure the caller
// reports in its own way, such as a shader recompiled while the program
// runs, where a modal box would stop every frame. Captures nest; the
// innermost collects.
class ErrorMessageCapture {
public:
    ErrorMessageCapture();
    ~ErrorMessageCapture();
    ErrorMessageCapture(const ErrorMessageCapture&) = delete;
    ErrorMessageCapture& operator=(const ErrorMessageCapture&) = delete;

    const std::string& text() const { return collected; }
    void add(const char* text);

private:
    std::string collected;
    ErrorMessageCapture* outer;
};
