// Screenshots: the back buffer as an RGB8 DDS file on the desktop, named
// "Screenshot00.dds" ... "Screenshot99.dds", the first free name, and
// written whole before it takes that name (app/numbered_file.h). False,
// with the reason, when the desktop is unknown, all hundred names are
// taken, or capturing or writing fails.

#include "app/base_app.h"
#include "app/numbered_file.h"

#include "host/shell_folders.h"
#include "image/image.h"

#include <cstdio>
#include <string>

bool BaseApp::saveScreenshot(char* failure, size_t failureSize) {
    char folder[MAX_PATH];
    std::string saved, reason;
    bool done = false;
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE)) {
        reason = "the desktop folder is not known";
    } else {
        auto write = [this](const char* path, std::string* error) {
            Image image;
            if (!captureBackBuffer(image)) {
                *error = "the window's picture could not be read";
                return false;
            }
            if (!image.saveDDS(path)) {
                *error = imageLastError();
                return false;
            }
            return true;
        };
        done = saveNumberedFile(folder, "Screenshot", ".dds", write, &saved, &reason);
    }
    if (!done && failure != nullptr && failureSize > 0) std::snprintf(failure, failureSize, "%s", reason.c_str());
    return done;
}
