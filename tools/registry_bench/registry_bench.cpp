// Measures the settings registry at growing key sizes, side by side in one
// run. First, for keys of 12,500 to 200,000 DWORD values it times, best of N
// runs,
//   read     open the key, enumerate every value and query each by name (what
//            the settings store does at start-up), close
//   set      change one value of the key and flush it (read, lock, write,
//            rename)
// and prints the time per value of each. Reading is linear when the read
// column stays flat as the key grows; a write rewrites the whole file, so its
// time per value stays flat too.
//
// Then the settings' write at quit: 30 changed values into keys of 0,
// 100,000 and 1,000,000 other values, once
//   per value   each value flushed on its own (a rewrite of the file each)
//   one write   all 30 set through the handle, written by its close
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

bool writeKey(const std::string& path, int count) {
    FILE* file = fopen(path.c_str(), "wb");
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
        if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS)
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
    LONG status = RegSetValueExA(key, "Value0", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    if (status == ERROR_SUCCESS) status = RegFlushKey(key);
    double elapsed = now() - start;
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? elapsed : -1;
}

const int QUIT_VALUES = 30;

// Seconds for writing QUIT_VALUES changed values through one handle, each
// flushed on its own or all by the close; negative when a call fails.
double timeQuitWrite(bool flushEach, DWORD value) {
    double start = now();
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tavik", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return -1;
    bool ok = true;
    for (int i = 0; i < QUIT_VALUES && ok; i++) {
        std::string name = "Setting" + std::to_string(i);
        ok = RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
             ERROR_SUCCESS;
        if (ok && flushEach) ok = RegFlushKey(key) == ERROR_SUCCESS;
    }
    if (RegCloseKey(key) != ERROR_SUCCESS) ok = false;
    return ok ? now() - start : -1;
}

}  // namespace

int main(int argc, char** argv) {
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

    printf("\nwriting %d changed values at quit\n%10s %14s %14s\n", QUIT_VALUES, "values", "per value ms",
           "one write ms");
    for (int count : {0, 100000, 1000000}) {
        if (!ok) break;
        std::string path = folder + "/Tavik.reg";
        double perValue = -1, oneWrite = -1;
        if (writeKey(path, count)) perValue = timeQuitWrite(true, 1);
        if (writeKey(path, count)) oneWrite = timeQuitWrite(false, 2);
        if (perValue < 0 || oneWrite < 0) {
            fprintf(stderr, "a registry call failed\n");
            ok = false;
            break;
        }
        printf("%10d %14.1f %14.1f\n", count, perValue * 1e3, oneWrite * 1e3);
    }
    std::string command = "rm -rf '" + folder + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", folder.c_str());
    return ok ? 0 : 1;
}
