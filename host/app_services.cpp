#include "host/app_services.h"

#include "host/clock.h"
#include "host/message_box.h"

void errorMessage(const char* text) {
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
