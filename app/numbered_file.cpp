/*
 * Picks a free slot, lets the caller fill an mkstemp file in the same folder, then links that file
 * to the slot's name. The lstat search only proposes a slot; link() decides, and a slot lost in
 * between sends the search on to the next. Sharing one folder keeps both names on one file system,
 * which link and rename need.
 */
#include "app/numbered_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string slotPath(const std::string& folder, const char* stem, int n, const char* suffix) {
    // Room for two digits and the terminator, enough for slots 0 to 99: 7 becomes "07".
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02d", n);
    return folder + "/" + stem + digits + suffix;
}

bool slotTaken(const std::string& path) {
    struct stat existing;
    // lstat does not follow symbolic links, so a dangling one still counts as taken.
    return lstat(path.c_str(), &existing) == 0;
}

int firstFreeSlot(const std::string& folder, const char* stem, const char* suffix, int from) {
    for (int n = from; n < NUMBERED_FILE_SLOTS; n++)
        if (!slotTaken(slotPath(folder, stem, n, suffix))) return n;
    return -1;
}

}  // namespace

bool saveNumberedFile(const std::string& folder, const char* stem, const char* suffix, const WriteNumberedFile& write,
                      std::string* saved, std::string* error) {
    const std::string allTaken =
        std::string(stem) + "00" + suffix + " to " + stem + "99" + suffix + " all exist in " + folder;
    int slot = firstFreeSlot(folder, stem, suffix, 0);
    if (slot < 0) {
        *error = allTaken;
        return false;
    }
    std::string pattern = folder + "/." + stem + suffix + "-XXXXXX";
    std::vector<char> hidden(pattern.begin(), pattern.end());
    // mkstemp replaces the X's in place, so it needs a writable, terminated buffer.
    hidden.push_back('\0');
    int made = mkstemp(hidden.data());
    if (made < 0) {
        *error = "cannot create a file in " + folder + " (" + std::strerror(errno) + ")";
        return false;
    }
    // The mode a file created in place gets (mkstemp's is 0600).
    mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives mode
    // 0644 below.
    umask(mask);
    fchmod(made, 0666 & ~mask);
    // The writer gets a path and opens the file itself.
    close(made);
    const char* written = hidden.data();
    if (!write(written, error)) {
        unlink(written);
        return false;
    }
    // A name taken meanwhile (another program's file) is passed over.
    for (; slot >= 0; slot = firstFreeSlot(folder, stem, suffix, slot + 1)) {
        std::string path = slotPath(folder, stem, slot, suffix);
        if (link(written, path.c_str()) == 0) {
            unlink(written);
            *saved = path;
            return true;
        }
        // The loop's step then searches from slot + 1; after slot 99 that yields -1 and ends the
        // loop.
        if (errno == EEXIST) continue;
        // A file system without links: a rename to the name just found free.
        if (rename(written, path.c_str()) == 0) {
            *saved = path;
            return true;
        }
        *error = std::strerror(errno);
        // Comes after strerror, because unlink may change errno.
        unlink(written);
        return false;
    }
    unlink(written);
    *error = allTaken;
    return false;
}
