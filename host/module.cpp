// Module path from /proc/self/exe; working directory with getcwd and chdir.

#include "host/module.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (module || !buffer || size == 0) return 0;
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no NUL and cuts silently, so a result that fills the array may be incomplete
    // and counts as failure.
    if (length <= 0 || size_t(length) >= sizeof path) return 0;
    // The NUL needs a byte too: a 10-character path with size 10 is cut to 9 characters and
    // returns 10.
    if (DWORD(length) >= size) {
        memcpy(buffer, path, size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    memcpy(buffer, path, size_t(length));
    buffer[length] = '\0';
    return DWORD(length);
}

BOOL SetCurrentDirectoryA(LPCSTR path) { return path && chdir(path) == 0 ? TRUE : FALSE; }

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string folder(PATH_MAX, '\0');
    if (getcwd(&folder[0], folder.size()) == nullptr) return 0;
    folder.resize(std::strlen(folder.c_str()));
    // For "/tmp", size 4 copies nothing and returns 5, while size 5 copies the path and returns 4.
    if (buffer == nullptr || folder.size() + 1 > size) return DWORD(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return DWORD(folder.size());
}
