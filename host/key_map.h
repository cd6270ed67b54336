#pragma once
// Private to the host layer: SDL key events to virtual-key codes and the
// keyboard-message lParam fields (scan code and extended-key flag, in the
// PC keyboard's set-1 numbering).

#include "host/win_types.h"

#include <SDL2/SDL.h>

namespace host {

struct KeyCode {
    UINT vk = 0;        // 0: a key without a virtual-key code
    UINT scanCode = 0;  // bits 16 to 23 of lParam
    bool extended = false;
};

// Letters follow the keyboard layout (the key that types 'a' is 'A'); a
// layout that types no Latin letter there falls back to the key's position.
// All other keys go by position. Keypad digits give the navigation keys
// while Num Lock is off.
KeyCode translateKey(const SDL_Keysym& key);

}  // namespace host
