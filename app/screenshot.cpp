// Screenshots: the back buffer as an RGB8 DDS file on the desktop, named
// "Screenshot00.dds" ... "Screenshot99.dds", the first free name (a gap is
// filled first). False, with the reason, when the desktop is unknown, all
// hundred names are taken, or capturing or writing fails.

#include "app/base_app.h"

#include "host/shell_folders.h"
#include "image/image.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const SCREENSHOT_NAME = "/Screenshot00.dds";
const size_t DIGITS_OFFSET = 11;  // where "00" stands in the name
const int SCREENSHOT_SLOTS = 100;

void nameSlot(char* digits, int n) {
    digits[0] = char('0' + n / 10);
    digits[1] = char('0' + n % 10);
}

// Anything of that name takes the slot, a named pipe or a folder too: only
// a fresh name is written.
bool slotTaken(const char* path) {
    struct stat existing;
    return lstat(path, &existing) == 0;
}

// Gives the whole file `written` the first free name of the slots from
// `first` on. link() refuses a name that exists, so a name taken meanwhile
// (another program's screenshot) is never replaced; a file system without
// links gets a rename to the name found free. Removes `written` either way;
// false when every name was taken meanwhile or the rename failed (its reason
// in errno, else 0).
bool publishScreenshot(const char* written, char* path, char* digits, int first) {
    for (int n = first; n < SCREENSHOT_SLOTS; n++) {
        nameSlot(digits, n);
        if (slotTaken(path)) continue;
        if (link(written, path) == 0) {
            unlink(written);
            return true;
        }
        if (errno == EEXIST) continue;
        if (rename(written, path) == 0) return true;
        int renameError = errno;
        unlink(written);
        errno = renameError;
        return false;
    }
    unlink(written);
    errno = 0;
    return false;
}

}  // namespace

// The picture is written under a hidden name beside its own and given that
// name once whole, so that a reader (a viewer, a test) never finds half a
// screenshot under it.
bool BaseApp::saveScreenshot(char* failure, size_t failureSize) {
    char reason[MAX_PATH + 96];
    bool saved = false;
    char path[MAX_PATH + 32];
    if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) {
        std::snprintf(reason, sizeof reason, "the desktop folder is not known");
    } else {
        size_t folderLength = std::strlen(path);
        std::snprintf(reason, sizeof reason, "Screenshot00.dds to Screenshot99.dds all exist in %s", path);
        char written[sizeof path + 32];
        std::snprintf(written, sizeof written, "%s/.Screenshot.dds-XXXXXX", path);
        std::memcpy(path + folderLength, SCREENSHOT_NAME, std::strlen(SCREENSHOT_NAME) + 1);
        char* digits = path + folderLength + DIGITS_OFFSET;
        int first = 0;
        while (first < SCREENSHOT_SLOTS && (nameSlot(digits, first), slotTaken(path))) first++;
        Image image;
        int made = -1;
        if (first == SCREENSHOT_SLOTS) {
            // every name taken: the reason stands
        } else if (!captureBackBuffer(image)) {
            std::snprintf(reason, sizeof reason, "the window's picture could not be read");
        } else if ((made = mkstemp(written)) < 0) {
            std::snprintf(reason, sizeof reason, "cannot create a file in %.*s", int(folderLength), path);
        } else {
            // The mode a file created in place gets (mkstemp's is 0600).
            mode_t mask = umask(0);
            umask(mask);
            fchmod(made, 0666 & ~mask);
            close(made);
            if (!image.saveDDS(written)) {
                std::snprintf(reason, sizeof reason, "%s", imageLastError());
                unlink(written);
            } else {
                saved = publishScreenshot(written, path, digits, first);
                if (!saved && errno != 0) std::snprintf(reason, sizeof reason, "%s", std::strerror(errno));
            }
        }
    }
    if (!saved && failure != nullptr && failureSize > 0) std::snprintf(failure, failureSize, "%s", reason);
    return saved;
}
