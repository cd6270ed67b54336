#pragma once
// Config: the user's settings as named 32-bit values, loaded once from the
// registry key HKEY_CURRENT_USER\SOFTWARE\Tavik and written back, only where
// they changed, at the end of the run.
//
// Values are ints, bools stored as 0 or 1, or the bit patterns of floats.
// Names are unique up to letter case; lookups ignore case and take the first
// match. A value the store does not hold takes the caller's default, which
// the store then remembers: an entry is `changed` once it is set to other
// than what was read, or than the default it was first asked for, so that a
// write gives back only what this run changed (and another program's
// changes to the values this one merely read survive it). Setting an entry
// to the value it already has changes nothing; a value set without ever
// being read is a change.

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

    // The getters remember the default of a value not held (see above);
    // what they return is not affected.
    void setInt(const char* name, int value);
    // Compares as floats (a NaN always counts as different) and stores the bits.
    void setFloat(const char* name, float value);

    // Takes every DWORD value of the key, over the defaults remembered so far
    // (unchanged: the values as read); a missing key or any failure leaves
    // the store as it is (defaults apply). Other value types are skipped.
    void readRegistry();
    // Writes the changed entries as DWORDs in one write of the key; with none
    // changed the registry is not touched. False when the key could not be
    // opened for writing or the values could not be written (a full disk, a
    // read-only folder): then none of them was saved.
    bool writeRegistry();

    unsigned getEntryCount() const { return entries.count; }

private:
    // The entry of that name; with none, a new unchanged one holding `bits`.
    ConfigEntry& held(const char* name, uint32_t bits) const;
    const ConfigEntry* find(const char* name) const;
    void set(const char* name, uint32_t bits, bool (*same)(uint32_t, uint32_t));

    // Mutable: a getter that finds no value records the default it returned.
    mutable Array<ConfigEntry> entries;
    char* keyPath;
};
