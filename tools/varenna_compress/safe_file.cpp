#include "tools/varenna_compress/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The temporary file being written, for the signal handler: a fixed buffer
// (no allocation in the handler), valid while `temporaryActive` is set.
char temporaryPath[PATH_MAX + 1];
volatile sig_atomic_t temporaryActive = 0;

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void removeTemporaryAndStop(int signalNumber) {
    if (temporaryActive) unlink(temporaryPath);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file's data and its name on the disk before the rename makes it
// visible, so that a crash of the machine cannot leave an empty file under
// the final name either.
bool flushToDisk(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = fsync(fd) == 0;
    close(fd);
    return flushed;
}

// rename() that fails with EEXIST instead of replacing. Filesystems without
// RENAME_NOREPLACE get the same through a hard link, which also never
// replaces.
bool renameWithoutReplacing(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(from, to) != 0) return false;
    unlink(from);
    return true;
}

// 0666 less the umask.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool pathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

void FilesOfTheRun::add(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) files.insert({info.st_dev, info.st_ino});
}

bool FilesOfTheRun::holds(const std::string& path) const {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && files.count({info.st_dev, info.st_ino}) != 0;
}

bool checkOutputFolder(const std::string& folder, std::string* reason) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        *reason = errno == ENOENT ? "does not exist" : std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *reason = "is not a folder";
        return false;
    }
    // Permission bits do not tell (root, read-only mounts, access lists):
    // making a file does.
    std::string probe = folder + "/.varenna-compress-XXXXXX";
    const int fd = mkstemp(&probe[0]);
    if (fd < 0) {
        *reason = std::string("cannot be written: ") + std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

bool writeFileSafely(const std::string& path, bool replace,
                     const std::function<bool(const char* temporaryPath, std::string* error)>& write,
                     std::string* error) {
    if (!replace && pathExists(path)) {
        *error = path + " exists (--force replaces it)";
        return false;
    }
    // The temporary name is 8 bytes longer than the final one: for a final
    // name near the longest a folder takes, it is cut short (still hidden and
    // unique, and the final name is what counts).
    const char* const UNIQUE = "-XXXXXX";
    std::string hiddenName = "." + nameOf(path);
    if (hiddenName.size() + std::strlen(UNIQUE) > NAME_MAX) hiddenName.resize(NAME_MAX - std::strlen(UNIQUE));
    const std::string pattern = folderOf(path) + "/" + hiddenName + UNIQUE;
    if (pattern.size() > PATH_MAX) {
        *error = path + ": the name is too long";
        return false;
    }
    std::memcpy(temporaryPath, pattern.c_str(), pattern.size() + 1);
    temporaryActive = 1;
    const int fd = mkstemp(temporaryPath);
    if (fd < 0) {
        temporaryActive = 0;
        *error = path + ": cannot make a temporary file: " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file for its owner alone; the output gets the mode
    // a file made by open() would have, or the mode of the file it replaces.
    struct stat replaced;
    fchmod(fd, replace && stat(path.c_str(), &replaced) == 0 ? replaced.st_mode & 07777 : newFileMode());
    close(fd);

    bool written = write(temporaryPath, error);
    if (!written) {
        // The user knows the file by its final name.
        const size_t at = error->find(temporaryPath);
        if (at != std::string::npos) error->replace(at, std::strlen(temporaryPath), path);
    }
    if (written && !flushToDisk(temporaryPath)) {
        *error = path + ": writing to the disk failed: " + std::strerror(errno);
        written = false;
    }
    if (written) {
        const bool renamed =
            replace ? rename(temporaryPath, path.c_str()) == 0 : renameWithoutReplacing(temporaryPath, path.c_str());
        if (!renamed) {
            *error = errno == EEXIST ? path + " exists (--force replaces it)"
                                     : path + ": cannot be renamed into place: " + std::strerror(errno);
            written = false;
        }
    }
    if (!written) unlink(temporaryPath);
    temporaryActive = 0;
    return written;
}

void installStopCleanup() {
    for (int signalNumber : STOP_SIGNALS) {
        // A signal the run was started to ignore (nohup) stays ignored.
        struct sigaction previous = {};
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = removeTemporaryAndStop;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
    }
}
