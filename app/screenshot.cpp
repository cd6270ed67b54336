// Screenshots: the back buffer as an RGB8 DDS file on the desktop, named
// "Screenshot00.dds" ... "Screenshot99.dds", the first free name (a gap is
// filled first). False, with the reason, when the desktop is unknown, all
// hundred names are taken, or capturing or writing fails.

#include "app/base_app.h"

#include "host/shell_folders.h"
#include "image/image.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

const char* const SCREENSHOT_NAME = "/Screenshot00.dds";
const size_t DIGITS_OFFSET = 11;  // where "00" stands in the name
const int SCREENSHOT_SLOTS = 100;

}  // namespace

bool BaseApp::saveScreenshot(char* failure, size_t failureSize) {
    char reason[MAX_PATH + 96];
    bool saved = false;
    char path[MAX_PATH + 32];
    if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) {
        std::snprintf(reason, sizeof reason, "the desktop folder is not known");
    } else {
        size_t folderLength = std::strlen(path);
        std::snprintf(reason, sizeof reason, "Screenshot00.dds to Screenshot99.dds all exist in %s", path);
        std::memcpy(path + folderLength, SCREENSHOT_NAME, std::strlen(SCREENSHOT_NAME) + 1);
        char* digits = path + folderLength + DIGITS_OFFSET;
        for (int n = 0; n < SCREENSHOT_SLOTS; n++) {
            digits[0] = char('0' + n / 10);
            digits[1] = char('0' + n % 10);
            // Anything of that name takes the slot, a named pipe or a folder
            // too: only a fresh name is written.
            struct stat existing;
            if (lstat(path, &existing) == 0) continue;
            Image image;
            if (!captureBackBuffer(image))
                std::snprintf(reason, sizeof reason, "the window's picture could not be read");
            else if (!image.saveDDS(path))
                std::snprintf(reason, sizeof reason, "%s", imageLastError());
            else
                saved = true;
            break;
        }
    }
    if (!saved && failure != nullptr && failureSize > 0) std::snprintf(failure, failureSize, "%s", reason);
    return saved;
}
