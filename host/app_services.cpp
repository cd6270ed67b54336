#include "host/app_services.h"

#include "host/clock.h"
#include "host/message_box.h"

namespace {

thread_local ErrorMessageCapture* innermostCapture = nullptr;

}  // namespace

ErrorMessageCapture::ErrorMessageCapture() : outer(innermostCapture) { innermostCapture = this; }

ErrorMessageCapture::~ErrorMessageCapture() { innermostCapture = outer; }

void ErrorMessageCapture::add(const char* text) {
    if (!collected.empty() && collected.back() != '\n') collected += '\n';
    collected += text ? text : "";
}

void errorMessage(const char* text) {
    if (innermostCapture) {
        innermostCapture->add(text);
        return;
    }
    MessageBoxA(nullptr, text, "Error", MB_ICONERROR);
}

namespace {

LONGLONG readCounter() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

}  // namespace

double getPreciseTime() {
    // The frequency never changes while the program runs; read it once.
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    // Counted from the first call: the counter itself runs from boot, and
    // getTime's float of a machine's uptime would keep only centiseconds.
    static const LONGLONG start = readCounter();
    return double(readCounter() - start) / double(frequency);
}

float getTime() { return float(getPreciseTime()); }
