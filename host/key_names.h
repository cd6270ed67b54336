#pragma once
// Names of virtual-key codes for people: what a key dialog shows for a
// binding ("Up", "F9", "A", "Ctrl", "Keypad 4").

#include "host/win_types.h"

// The key's name, as the keyboard layer knows the key, or null for a code
// that no key produces (0 among them). The text is static.
const char* virtualKeyName(UINT vk);
