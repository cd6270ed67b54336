/*
 * Keeps settings in memory as named 32-bit values and moves them between the process and one
 * registry key. Getters pass through held, which adds the caller's default for a new name; setters
 * pass through set, which marks an entry when its value differs. The mark decides what
 * writeRegistry stores. readRegistry must come before the setters, since it overwrites both value
 * and mark.
 */
#include "app/config.h"

#include "host/registry.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The result is never null, as running out of memory aborts; the caller releases it with
// std::free.
char* copyText(const char* text) {
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy == nullptr) std::abort();
    std::memcpy(copy, text, n);
    return copy;
}

uint32_t floatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float bitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

bool sameInt(uint32_t a, uint32_t b) { return a == b; }

// As floats: a NaN never equals anything, so setting one always counts as a change.
bool sameFloat(uint32_t a, uint32_t b) { return bitsFloat(a) == bitsFloat(b); }

}  // namespace

Config::Config() : keyPath(copyText("SOFTWARE\\Tavik")) {}

Config::~Config() {
    // ConfigEntry has no destructor, so the names are freed here, before the array itself goes.
    for (unsigned i = 0; i < entries.count; i++) std::free(entries[i].name);
    std::free(keyPath);
}

const ConfigEntry* Config::find(const char* name) const {
    for (unsigned i = 0; i < entries.count; i++)
        if (strcasecmp(entries[i].name, name) == 0) return &entries[i];
    return nullptr;
}

ConfigEntry& Config::held(const char* name, uint32_t bits) const {
    if (const ConfigEntry* found = find(name)) return const_cast<ConfigEntry&>(*found);
    // A remembered default starts unmarked, so merely asking for a setting never writes it to the
    // registry.
    return entries[entries.add(ConfigEntry{copyText(name), bits, false})];
}

bool Config::getBool(const char* name, bool defaultValue) const { return held(name, defaultValue).value != 0; }

// The casts keep negative values: -1 is held as 0xFFFFFFFF and comes back as -1.
int Config::getInt(const char* name, int defaultValue) const { return int(held(name, uint32_t(defaultValue)).value); }

float Config::getFloat(const char* name, float defaultValue) const {
    return bitsFloat(held(name, floatBits(defaultValue)).value);
}

void Config::set(const char* name, uint32_t bits, bool (*same)(uint32_t, uint32_t)) {
    if (const ConfigEntry* found = find(name)) {
        ConfigEntry& existing = const_cast<ConfigEntry&>(*found);
        // The mark is never taken back here: an entry read as 5, set to 6 and then to 5 again is
        // still written.
        if (!same(existing.value, bits)) {
            existing.value = bits;
            existing.changed = true;
        }
        return;
    }
    entries.add(ConfigEntry{copyText(name), bits, true});
}

void Config::setInt(const char* name, int value) { set(name, uint32_t(value), sameInt); }

void Config::setFloat(const char* name, float value) { set(name, floatBits(value), sameFloat); }

void Config::readRegistry() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char name[256];
    for (DWORD index = 0;; index++) {
        // Reset on each pass, because RegEnumValueA replaces it with the length of the name it
        // found.
        DWORD nameLength = sizeof(name);
        DWORD type = REG_NONE;
        LONG status = RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || type != REG_DWORD) continue;  // too long a name, or another type
        uint32_t value;
        DWORD size = sizeof(value);
        if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
            size == sizeof(value)) {
            // For a new name held already stores the value; the two assignments matter when a
            // getter or setter made the entry earlier.
            ConfigEntry& stored = held(name, value);
            stored.value = value;
            stored.changed = false;
        }
    }
    RegCloseKey(key);
}

bool Config::writeRegistry() {
    HKEY key = nullptr;
    bool allWritten = true;
    for (unsigned i = 0; i < entries.count; i++) {
        ConfigEntry& entry = entries[i];
        if (!entry.changed) continue;
        // The key is opened at the first changed entry and reused for the rest.
        if (key == nullptr && RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, "REG_SZ", REG_OPTION_NON_VOLATILE,
                                              KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        if (RegSetValueExA(key, entry.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&entry.value),
                           sizeof(entry.value)) != ERROR_SUCCESS)
            allWritten = false;
    }
    // The values set above are written here, all in one rewrite of the key.
    if (key != nullptr && RegCloseKey(key) != ERROR_SUCCESS) allWritten = false;
    return allWritten;
}
