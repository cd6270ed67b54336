/*
 * Keeps one process-wide flag and prints broken rules to standard error while it is on.
 */
#include "gpu/gl/checking.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool fromEnvironment() {
#ifndef NDEBUG
    return true;
#else
    const char* value = std::getenv("VARENNA_GPU_CHECKS");
    return value && *value && std::strcmp(value, "0") != 0;
#endif
}

bool& checking() {
    // Initialised on first use, so enableCheckingMode reads the environment first and then
    // overrides the result.
    static bool on = fromEnvironment();
    return on;
}

}  // namespace

bool checkingMode() { return checking(); }

void enableCheckingMode() { checking() = true; }

HRESULT refuse(const char* operation, const char* rule) {
    reportIgnored(operation, rule);
    return E_INVALIDARG;
}

void reportIgnored(const char* operation, const char* rule) {
    if (rule && checking()) std::fprintf(stderr, "%s: %s\n", operation, rule);
}
