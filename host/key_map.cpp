// SDL scan codes to virtual-key codes, with the set-1 scan code and the
// extended-key flag that keyboard messages carry; and back, for key names.

#include "host/key_map.h"

#include "host/key_names.h"

#include "host/virtual_keys.h"

namespace host {
namespace {

// Turns an SDL key event into the virtual-key code, scan code and extended flag of a keyboard
// message, and turns a virtual-key code back into a printable name. Both directions read one
// constant table, whose rows tie an SDL position to the values its key reports. Letters bypass the
// table through arithmetic on their contiguous codes. The forward path starts from the key's
// position, then lets Num Lock and the keyboard layout replace the virtual-key code alone. The
// reverse path ignores both and takes the first row that matches, so row order decides the name
// wherever two rows share a code.
struct KeyEntry {
    // The lookup key of translateKey, which stops at the first match: a second row for the same
    // position would have no effect there.
    SDL_Scancode sdl;
    // Not unique: the main Return and the keypad Enter share VK_RETURN. The row placed first gives
    // the code its name in virtualKeyName, so keep the main key above its keypad twin.
    UINT vk;
    // Must fit in a byte, since the message queue masks it with 0xFF before shifting it into
    // lParam. The rows with 0 still produce messages, because only a zero vk drops a key.
    UINT scanCode;
    // Becomes bit 24 of lParam and separates keys that share a scan code: 0x47 is Home when set
    // and keypad 7 when clear. The two Shift keys are both clear and differ by scan code instead,
    // 0x2A and 0x36.
    bool extended;
};

// Keys by position (US layout names). Letters are handled apart.
const KeyEntry keyTable[] = {
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F1 + 1, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F1 + 2, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F1 + 3, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F1 + 4, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F1 + 5, 0x40, false},
    {SDL_SCANCODE_F7, VK_F1 + 6, 0x41, false},
    {SDL_SCANCODE_F8, VK_F1 + 7, 0x42, false},
    {SDL_SCANCODE_F9, VK_F1 + 8, 0x43, false},
    {SDL_SCANCODE_F10, VK_F1 + 9, 0x44, false},
    {SDL_SCANCODE_F11, VK_F1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, VK_F1 + 11, 0x58, false},
    {SDL_SCANCODE_F13, VK_F13, 0x64, false},
    {SDL_SCANCODE_F14, VK_F13 + 1, 0x65, false},
    {SDL_SCANCODE_F15, VK_F13 + 2, 0x66, false},
    {SDL_SCANCODE_F16, VK_F13 + 3, 0x67, false},
    {SDL_SCANCODE_F17, VK_F13 + 4, 0x68, false},
    {SDL_SCANCODE_F18, VK_F13 + 5, 0x69, false},
    {SDL_SCANCODE_F19, VK_F13 + 6, 0x6A, false},
    {SDL_SCANCODE_F20, VK_F13 + 7, 0x6B, false},
    {SDL_SCANCODE_F21, VK_F13 + 8, 0x6C, false},
    {SDL_SCANCODE_F22, VK_F13 + 9, 0x6D, false},
    {SDL_SCANCODE_F23, VK_F13 + 10, 0x6E, false},
    {SDL_SCANCODE_F24, VK_F24, 0x76, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR, 0x7E, false},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_KP_EQUALS, VK_OEM_PLUS, 0x59, false},
    {SDL_SCANCODE_SELECT, VK_SELECT, 0, false},
    {SDL_SCANCODE_EXECUTE, VK_EXECUTE, 0, false},
    {SDL_SCANCODE_HELP, VK_HELP, 0, false},
    {SDL_SCANCODE_SLEEP, VK_SLEEP, 0x5F, true},
    {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE, 0x20, true},
    {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP, 0x30, true},
    {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN, 0x2E, true},
    {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK, 0x19, true},
    {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK, 0x10, true},
    {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP, 0x24, true},
    {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE, 0x22, true},
    {SDL_SCANCODE_MAIL, VK_LAUNCH_MAIL, 0x6C, true},
    {SDL_SCANCODE_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT, 0x6D, true},
    {SDL_SCANCODE_COMPUTER, VK_LAUNCH_APP1, 0x6B, true},
    {SDL_SCANCODE_CALCULATOR, VK_LAUNCH_APP2, 0x21, true},
    {SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH, 0x65, true},
    {SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME, 0x32, true},
    {SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK, 0x6A, true},
    {SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD, 0x69, true},
    {SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP, 0x68, true},
    {SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH, 0x67, true},
    {SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES, 0x66, true},
    // Keyboard messages name modifiers without their side; the extended
    // flag tells the right-hand ones apart.
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
};

// Set-1 scan codes of the letter keys A to Z, by position.
const UINT letterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// With Num Lock off, the keypad digits and point are navigation keys.
UINT keypadNavigation(SDL_Scancode sdl) {
    switch (sdl) {
    case SDL_SCANCODE_KP_0: return VK_INSERT;
    case SDL_SCANCODE_KP_1: return VK_END;
    case SDL_SCANCODE_KP_2: return VK_DOWN;
    case SDL_SCANCODE_KP_3: return VK_NEXT;
    case SDL_SCANCODE_KP_4: return VK_LEFT;
    case SDL_SCANCODE_KP_5: return VK_CLEAR;
    case SDL_SCANCODE_KP_6: return VK_RIGHT;
    case SDL_SCANCODE_KP_7: return VK_HOME;
    case SDL_SCANCODE_KP_8: return VK_UP;
    case SDL_SCANCODE_KP_9: return VK_PRIOR;
    case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
    // 0 tells translateKey to keep the table's code, so keypad operators and Enter are the same
    // with Num Lock on or off.
    default: return 0;
    }
}

}  // namespace

// Works from the event alone and keeps no state between calls. The scan code and extended flag
// describe the physical key, so the later steps that replace vk leave them as they are.
KeyCode translateKey(const SDL_Keysym& key) {
    KeyCode code;
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
        // From 0 to 25 because SDL numbers A to Z without gaps; the range test above is what keeps
        // the index inside letterScanCodes. SDL_SCANCODE_M gives 12, hence 'M' and scan code 0x32.
        int position = key.scancode - SDL_SCANCODE_A;
        code.vk = UINT('A' + position);
        code.scanCode = letterScanCodes[position];
    } else {
        for (const KeyEntry& entry : keyTable) {
            if (entry.sdl != key.scancode) continue;
            code.vk = entry.vk;
            code.scanCode = entry.scanCode;
            code.extended = entry.extended;
            // Uses the Num Lock state recorded in the event. With it off, keypad 7 becomes VK_HOME
            // but keeps scan code 0x47 without the extended flag, which still tells it from the
            // dedicated Home key.
            if (!(key.mod & KMOD_NUM)) {
                if (UINT navigation = keypadNavigation(key.scancode)) code.vk = navigation;
            }
            break;
        }
    }
    // A key that types a Latin letter in the current layout is that letter,
    // wherever it sits (the M of a French keyboard is beside the L).
    bool typesLetter = key.sym >= 'a' && key.sym <= 'z';
    // Relies on SDL numbering this keypad block contiguously. Its keys keep the code chosen above
    // whatever symbol the layout gives them.
    bool isKeypad = key.scancode >= SDL_SCANCODE_KP_DIVIDE && key.scancode <= SDL_SCANCODE_KP_PERIOD;
    // A key found in neither letters nor table keeps vk 0, even if it types a letter, as it has no
    // scan code to report. The French M sits at SDL_SCANCODE_SEMICOLON: VK_OEM_1 becomes 'A' + 12
    // = 'M', while the scan code stays 0x27.
    if (typesLetter && !isKeypad && code.vk != 0) code.vk = UINT('A' + (key.sym - 'a'));
    // For an unknown key this is still the default KeyCode; the message queue sees vk 0 and posts
    // nothing.
    return code;
}

}  // namespace host

// A key's name is SDL's name of the first key that produces the code (by
// position, US layout). Keyboard messages name the modifiers without their
// side, so they get side-free names.
const char* virtualKeyName(UINT vk) {
    // Must come before the table search, which would find the left-hand rows first and return
    // SDL's sided names, such as "Left Ctrl".
    switch (vk) {
    case VK_CONTROL: return "Ctrl";
    case VK_SHIFT: return "Shift";
    case VK_MENU: return "Alt";
    default: break;
    }
    // The inverse of the letter arithmetic in translateKey, needed because the table has no letter
    // rows. Digits do have rows and are found by the loop below.
    if (vk >= 'A' && vk <= 'Z') return SDL_GetScancodeName(SDL_Scancode(SDL_SCANCODE_A + (vk - 'A')));
    // Scans in table order: VK_OEM_PLUS is named after the main equals key, whose row precedes the
    // keypad's.
    for (const host::KeyEntry& entry : host::keyTable) {
        if (entry.vk == vk) return SDL_GetScancodeName(entry.sdl);
    }
    // Also the result for 0, since no row has a zero vk. Callers must check for null before
    // printing the name.
    return nullptr;
}
