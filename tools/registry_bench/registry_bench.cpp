// Measures the settings registry at growing key sizes, side by side in one
// run: for keys of 12,500 to 200,000 DWORD values it times, best of N runs,
//   read     open the key, enumerate every value and query each by name (what
//            the settings store does at start-up), close
//   set      change one value of the key (read, lock, write, rename)
// and prints the time per value of each. Reading is linear when the read
// column stays flat as the key grows; a set rewrites the whole file, so its
// time per value stays flat too.
//
// The keys live in a scratch configuration folder (XDG_CONFIG_HOME), removed
// at the end.
//
// Usage: registry_bench [runs]   (default 5)
#include "host/registry.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool writeKey(const std::string &path, int count) {
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    for (int i = 0; i < count; i++) fprintf(file, "\"Value%d\"=dword:%08x\n", i, unsigned(i));
    return fclose(file) == 0;
}

// Seconds for one read of the whole key; negative when a call fails.
double timeRead(int count) {
    double start = now();
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tavik", 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    int found = 0;
    for (DWORD index = 0;; index++) {
        char name[256];
        DWORD nameLength = sizeof(name), type = 0;
        if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) break;
        DWORD value, size = sizeof(value);
        if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size) == ERROR_SUCCESS)
            found++;
    }
    RegCloseKey(key);
    double elapsed = now() - start;
    return found == count ? elapsed : -1;
}

double timeSet(DWORD value) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tavik", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return -1;
    double start = now();
    LONG status = RegSetValueExA(key, "Value0", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    double elapsed = now() - start;
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? elapsed : -1;
}

} // namespace

int main(int argc, char **argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 5;
    if (runs < 1) runs = 1;
    char folderPattern[] = "/tmp/registry-bench-XXXXXX";
    if (!mkdtemp(folderPattern)) {
        perror("mkdtemp");
        return 1;
    }
    std::string folder = folderPattern;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);

    printf("%10s %12s %14s %12s %14s\n", "values", "read ms", "read ns/value", "set ms", "set ns/value");
    bool ok = true;
    for (int count = 12500; count <= 200000 && ok; count *= 2) {
        if (!writeKey(folder + "/Tavik.reg", count)) {
            fprintf(stderr, "cannot write the key file\n");
            ok = false;
            break;
        }
        double bestRead = 1e9, bestSet = 1e9;
        for (int i = 0; i < runs; i++) {
            double read = timeRead(count), set = timeSet(DWORD(i));
            if (read < 0 || set < 0) {
                fprintf(stderr, "a registry call failed\n");
                ok = false;
                break;
            }
            bestRead = fmin(bestRead, read);
            bestSet = fmin(bestSet, set);
        }
        if (ok)
            printf("%10d %12.2f %14.1f %12.2f %14.1f\n", count, bestRead * 1e3, bestRead * 1e9 / count, bestSet * 1e3,
                   bestSet * 1e9 / count);
    }
    std::string command = "rm -rf '" + folder + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", folder.c_str());
    return ok ? 0 : 1;
}
