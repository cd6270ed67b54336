#include "app/config.h"

#include "host/registry.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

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
    for (unsigned i = 0; i < entries.count; i++) std::free(entries[i].name);
    std::free(keyPath);
}

const ConfigEntry* Config::find(const char* name) const {
    for (unsigned i = 0; i < entries.count; i++)
        if (strcasecmp(entries[i].name, name) == 0) return &entries[i];
    return nullptr;
}

ConfigEntry* Config::find(const char* name) {
    return const_cast<ConfigEntry*>(static_cast<const Config*>(this)->find(name));
}

bool Config::getBool(const char* name, bool defaultValue) const {
    const ConfigEntry* entry = find(name);
    return entry != nullptr ? entry->value != 0 : defaultValue;
}

int Config::getInt(const char* name, int defaultValue) const {
    const ConfigEntry* entry = find(name);
    return entry != nullptr ? int(entry->value) : defaultValue;
}

float Config::getFloat(const char* name, float defaultValue) const {
    const ConfigEntry* entry = find(name);
    return entry != nullptr ? bitsFloat(entry->value) : defaultValue;
}

void Config::set(const char* name, uint32_t bits, bool (*same)(uint32_t, uint32_t)) {
    if (ConfigEntry* entry = find(name)) {
        if (!same(entry->value, bits)) {
            entry->value = bits;
            entry->changed = true;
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
        DWORD nameLength = sizeof(name);
        DWORD type = REG_NONE;
        LONG status = RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || type != REG_DWORD) continue;  // too long a name, or another type
        uint32_t value;
        DWORD size = sizeof(value);
        if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
            size == sizeof(value)) {
            entries.add(ConfigEntry{copyText(name), value, false});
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
        if (key == nullptr &&
            RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, "REG_SZ", REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            return false;
        }
        // One value that fails (a full disk) does not stop the others, which
        // may still fit.
        if (RegSetValueExA(key, entry.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&entry.value),
                           sizeof(entry.value)) != ERROR_SUCCESS)
            allWritten = false;
    }
    if (key != nullptr) RegCloseKey(key);
    return allWritten;
}
