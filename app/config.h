#pragma once
// Config: the user's settings as named 32-bit values, loaded once from the
// registry key HKEY_CURRENT_USER\SOFTWARE\Tavik and written back, only where
// they changed, at the end of the run.
//
// Values are ints, bools stored as 0 or 1, or the bit patterns of floats.
// Names are unique up to letter case; lookups ignore case and take the first
// match. An entry is `changed` when it was created or modified after loading;
// setting an entry to the value it already has changes nothing.

#include "math/array.h"

#include <cstdint>

struct ConfigEntry {
    char* name;      // owned copy
    uint32_t value;  // int, bool as 0 / 1, or float bits
    bool changed;
};

class Config {
public:
    Config();
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    bool getBool(const char* name, bool defaultValue) const;
    int getInt(const char* name, int defaultValue) const;
    float getFloat(const char* name, float defaultValue) const;

    void setInt(const char* name, int value);
    // Compares as floats (a NaN always counts as different) and stores the bits.
    void setFloat(const char* name, float value);

    // Appends every DWORD value of the key; a missing key or any failure
    // leaves the store as it is (defaults apply). Other value types are skipped.
    void readRegistry();
    // Writes the changed entries as DWORDs; with none changed the registry is
    // not touched. False when the key could not be opened for writing or any
    // value could not be written (a full disk, a read-only folder): then not
    // every setting was saved.
    bool writeRegistry();

    unsigned getEntryCount() const { return entries.count; }

private:
    const ConfigEntry* find(const char* name) const;
    ConfigEntry* find(const char* name);
    void set(const char* name, uint32_t bits, bool (*same)(uint32_t, uint32_t));

    Array<ConfigEntry> entries;
    char* keyPath;
};
