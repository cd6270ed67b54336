// The desktop folder from the XDG user directories.

#include "host/shell_folders.h"

#include "image/regular_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Finds the user's desktop folder and copies its path out as a C string. The home directory is
// looked up first, because it both expands the configured path and serves as the last fallback.
// The configured desktop, then Desktop under home, then home itself are tried, and the one chosen
// must exist as a directory. Nothing is cached, so each call reads the environment and
// user-dirs.dirs again.
std::string homeDirectory() {
    const char* home = getenv("HOME");
    if (home && *home) return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs: a line
// XDG_DESKTOP_DIR="$HOME/Desktop" (or an absolute path); empty when absent.
std::string configuredDesktop(const std::string& home) {
    const char* configHome = getenv("XDG_CONFIG_HOME");
    std::string file = (configHome && *configHome ? std::string(configHome) : home + "/.config") + "/user-dirs.dirs";
    const char* failure;
    FILE* f = openRegularFile(file.c_str(), &failure);
    if (!f) return "";
    std::string result;
    char line[4096];
    while (fgets(line, sizeof line, f)) {
        const char* key = "XDG_DESKTOP_DIR=\"";
        char* p = line;
        while (*p == ' ' || *p == '\t') p++;
        if (strncmp(p, key, strlen(key)) != 0) continue;
        p += strlen(key);
        // The last quote on the line ends the value, so a comment or newline after it is dropped.
        char* end = strrchr(p, '"');
        if (!end) continue;
        std::string value(p, end);
        // With home /home/u, $HOME/Desktop loses its first five characters and becomes
        // /home/u/Desktop.
        if (value.compare(0, 5, "$HOME") == 0) {
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;  // only "$HOME/..." and absolute paths are allowed
        }
        // The loop goes on, so a later valid line replaces an earlier one.
        result = value;
    }
    fclose(f);
    return result;
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND /*owner*/, LPSTR path, int folder, BOOL /*create*/) {
    if (!path || (folder != CSIDL_DESKTOPDIRECTORY && folder != CSIDL_DESKTOP)) return FALSE;
    std::string home = homeDirectory();
    std::string desktop = configuredDesktop(home);
    if (desktop.empty() && !home.empty()) desktop = home + "/Desktop";
    if (!isDirectory(desktop)) desktop = home;
    while (desktop.size() > 1 && desktop.back() == '/') desktop.pop_back();
    // Tested again because home may itself be missing; an empty path also fails here.
    if (!isDirectory(desktop) || desktop.size() >= MAX_PATH) return FALSE;
    memcpy(path, desktop.c_str(), desktop.size() + 1);
    return TRUE;
}
