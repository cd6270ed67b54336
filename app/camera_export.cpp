// The camera on the clipboard as source text: float literals with 15
// decimals and a trailing f, lines ended by CR LF, ready to paste into a
// resetCamera. Clipboard failures are silent.

#include "app/base_app.h"

#include "host/clipboard.h"
#include "host/global_memory.h"

#include <cstdio>
#include <cstring>

void BaseApp::copyCameraToClipboard() {
    if (!OpenClipboard(hwnd)) return;
    EmptyClipboard();

    // Five numbers of at most 39 integer digits and 15 decimals each, and
    // the fixed text, fit.
    char text[512];
    int length =
        std::snprintf(text, sizeof(text), "camPos = vec3(%.15ff, %.15ff, %.15ff);\r\nwx = %.15ff;\r\nwy = %.15ff;\r\n",
                      double(camPos.x), double(camPos.y), double(camPos.z), double(wx), double(wy));
    if (length > 0 && size_t(length) < sizeof(text)) {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, SIZE_T(length) + 1);
        void* bytes = memory != nullptr ? GlobalLock(memory) : nullptr;
        if (bytes != nullptr) {
            std::memcpy(bytes, text, size_t(length) + 1);
            GlobalUnlock(memory);
            // The clipboard takes the block only when it accepts it.
            if (SetClipboardData(CF_TEXT, memory) == nullptr) GlobalFree(memory);
        } else if (memory != nullptr) {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}
