#include "image/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor as a stream once it is known to be a regular file; closed
// and null otherwise. O_NONBLOCK, which kept the open from waiting, is
// cleared again (on a regular file it means nothing anyway).
FILE* regularStream(int fd, const char* mode, bool empty, const char** failure) {
    struct stat info;
    bool known = fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode) || (empty && ftruncate(fd, 0) != 0)) {
        if (known && !S_ISREG(info.st_mode)) *failure = "not a regular file";
        close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* file = fdopen(fd, mode);
    if (!file) close(fd);
    return file;
}

}  // namespace

FILE* openRegularFile(const char* fileName, const char** failure) {
    *failure = "cannot open the file";
    int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return regularStream(fd, "rb", false, failure);
}

FILE* createRegularFile(const char* fileName, const char* mode, const char** failure) {
    *failure = "cannot create the file";
    // No O_TRUNC: the file is emptied only once it is known to be regular.
    int fd = open(fileName, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A named pipe with no reader refuses a non-blocking writer.
        if (errno == ENXIO) *failure = "not a regular file";
        return nullptr;
    }
    return regularStream(fd, mode, true, failure);
}

bool isFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
