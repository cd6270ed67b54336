// Module path from /proc/self/exe; working directory with chdir.

#include "host/module.h"

#include <unistd.h>

#include <climits>
#include <cstring>

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (module || !buffer || size == 0) return 0;
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || size_t(length) >= sizeof path) return 0;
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
