// Joystick 0 on SDL's joystick and game-controller subsystems.

#include "host/joystick.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

static_assert(sizeof(JOYCAPSA) == 404, "JOYCAPSA layout");
static_assert(sizeof(JOYINFOEX) == 52, "JOYINFOEX layout");

namespace {

// Top of the reported axis range; SDL's signed 16-bit values are shifted into 0 to 65535 by raw.
const UINT axisMax = 65535;
const int maxButtons = 32;
const int maxAxes = 6;

SDL_Joystick* joystick = nullptr;
SDL_GameController* controller = nullptr;  // set when joystick is a game controller

// For a game controller, joystick is only borrowed from the controller, so closing the controller
// ends both. Only a joystick opened on its own is closed directly. Both pointers are cleared so
// that openDevice can start afresh.
void closeDevice() {
    if (controller)
        SDL_GameControllerClose(controller);
    else if (joystick)
        SDL_JoystickClose(joystick);
    controller = nullptr;
    joystick = nullptr;
}

// Opens SDL's first device if none is open; false when there is none.
bool openDevice() {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER)) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
    }
    // Refreshes SDL's device state, so the attachment check and the readings that follow are
    // current without an event loop.
    SDL_JoystickUpdate();
    // A device that was pulled out is dropped first, so the same call can go on to open another
    // one.
    if (joystick && !SDL_JoystickGetAttached(joystick)) closeDevice();
    if (joystick) return true;
    if (SDL_NumJoysticks() < 1) return false;
    if (SDL_IsGameController(0)) {
        controller = SDL_GameControllerOpen(0);
        joystick = controller ? SDL_GameControllerGetJoystick(controller) : nullptr;
    } else {
        joystick = SDL_JoystickOpen(0);
    }
    return joystick != nullptr;
}

// A controller's axis behind axis i (0 X ... 5 V); Z is the two triggers
// together and is read apart, V has none.
const int zAxis = 2;
// Indexed by axis number, so the order matters: entry 3 (R) is the right stick's vertical axis and
// entry 4 (U) its horizontal one, the reverse of SDL's X before Y.
const SDL_GameControllerAxis controllerAxes[maxAxes] = {SDL_CONTROLLER_AXIS_LEFTX,   SDL_CONTROLLER_AXIS_LEFTY,
                                                        SDL_CONTROLLER_AXIS_INVALID, SDL_CONTROLLER_AXIS_RIGHTY,
                                                        SDL_CONTROLLER_AXIS_RIGHTX,  SDL_CONTROLLER_AXIS_INVALID};

bool controllerHas(SDL_GameControllerAxis axis) { return SDL_GameControllerHasAxis(controller, axis) == SDL_TRUE; }

// Whether axis i (0 X ... 5 V) is one of the device's: a joystick's first
// six, a controller's as its mapping has them.
bool hasAxis(int i) {
    // A joystick's axes are numbered without gaps: one with 4 axes has 0 to 3, that is X, Y, Z and
    // R.
    if (!controller) return i < std::min(SDL_JoystickNumAxes(joystick), maxAxes);
    if (i == zAxis)
        return controllerHas(SDL_CONTROLLER_AXIS_TRIGGERLEFT) || controllerHas(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    return controllerAxes[i] != SDL_CONTROLLER_AXIS_INVALID && controllerHas(controllerAxes[i]);
}

// The 10 is the length of the order table in buttonMask and must change with it. A plain joystick
// is capped at 32 because the mask is a 32-bit DWORD.
int buttonCount() { return controller ? 10 : std::min(SDL_JoystickNumButtons(joystick), maxButtons); }

// Shifts the signed range to start at 0: -32768 gives 0, 0 gives 32768 and 32767 gives 65535.
DWORD raw(Sint16 value) { return DWORD(int(value) + 32768); }

// Position of axis i (0 X ... 5 V) as a raw unsigned value.
DWORD axisPosition(int i) {
    // A missing axis reads as centred: 65535 / 2 + 1 is 32768, the same as raw(0).
    if (!hasAxis(i)) return axisMax / 2 + 1;
    if (!controller) return raw(SDL_JoystickGetAxis(joystick, i));
    if (i == zAxis) {
        int left = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        int right = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        // Each trigger runs from 0 to 32767, so the left one alone reaches 65535 and the right one
        // alone 1. Pressed equally they cancel out at 32768.
        return DWORD(std::clamp(32768 + left - right, 0, int(axisMax)));
    }
    return raw(SDL_GameControllerGetAxis(controller, controllerAxes[i]));
}

// Bit i stands for button i. For a controller the position in this table is the button number, so
// reordering it renumbers the buttons callers see; A and X held together give binary 101, or 5.
DWORD buttonMask() {
    static const SDL_GameControllerButton order[10] = {SDL_CONTROLLER_BUTTON_A,
                                                       SDL_CONTROLLER_BUTTON_B,
                                                       SDL_CONTROLLER_BUTTON_X,
                                                       SDL_CONTROLLER_BUTTON_Y,
                                                       SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                       SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                       SDL_CONTROLLER_BUTTON_BACK,
                                                       SDL_CONTROLLER_BUTTON_START,
                                                       SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                       SDL_CONTROLLER_BUTTON_RIGHTSTICK};
    DWORD mask = 0;
    for (int i = 0; i < buttonCount(); i++) {
        bool down = controller ? SDL_GameControllerGetButton(controller, order[i]) : SDL_JoystickGetButton(joystick, i);
        if (down) mask |= DWORD(1) << i;
    }
    return mask;
}

bool hasPointOfView() { return controller || SDL_JoystickNumHats(joystick) > 0; }

// Hundredths of a degree clockwise from forward, or JOY_POVCENTERED.
DWORD pointOfView() {
    bool up, down, left, right;
    if (controller) {
        up = SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
        down = SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        left = SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        right = SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    } else {
        if (SDL_JoystickNumHats(joystick) < 1) return JOY_POVCENTERED;
        Uint8 hat = SDL_JoystickGetHat(joystick, 0);
        up = hat & SDL_HAT_UP;
        down = hat & SDL_HAT_DOWN;
        left = hat & SDL_HAT_LEFT;
        right = hat & SDL_HAT_RIGHT;
    }
    // Diagonals are tested before single directions, which would otherwise match first and hide
    // them. If opposite directions are held alone, the earlier single test wins: up over down,
    // right over left.
    if (up && right) return 4500;
    if (down && right) return 13500;
    if (down && left) return 22500;
    if (up && left) return 31500;
    if (up) return JOY_POVFORWARD;
    if (right) return JOY_POVRIGHT;
    if (down) return JOY_POVBACKWARD;
    if (left) return JOY_POVLEFT;
    return JOY_POVCENTERED;
}

}  // namespace

MMRESULT joyGetDevCapsA(UINT_PTR id, JOYCAPSA* caps, UINT size) {
    if (!caps || size != sizeof(JOYCAPSA)) return MMSYSERR_INVALPARAM;
    if (id != JOYSTICKID1) return JOYERR_PARMS;
    // Opening on every call is what lets a joystick plugged in later be found. Parameters are
    // checked first, so a bad call does not touch the device.
    if (!openDevice()) return JOYERR_UNPLUGGED;
    // The zeroes also serve as the minimum of each axis and as the NUL behind a long name, since
    // the strncpy below writes at most 31 of the 32 bytes.
    memset(caps, 0, sizeof *caps);
    caps->wMid = SDL_JoystickGetVendor(joystick);
    caps->wPid = SDL_JoystickGetProduct(joystick);
    const char* name = SDL_JoystickName(joystick);
    strncpy(caps->szPname, name ? name : "Joystick", MAXPNAMELEN - 1);
    // Set for absent axes too, which matches the centre value axisPosition gives for them.
    caps->wXmax = caps->wYmax = caps->wZmax = caps->wRmax = caps->wUmax = caps->wVmax = axisMax;
    caps->wNumButtons = UINT(buttonCount());
    caps->wPeriodMin = 10;
    caps->wPeriodMax = 1000;
    int axes = 0;
    // Counts the axes really present, while wMaxAxes is the fixed limit of 6. X and Y have no
    // capability flag, so they show only in this count.
    for (int i = 0; i < maxAxes; i++) axes += hasAxis(i) ? 1 : 0;
    if (hasAxis(zAxis)) caps->wCaps |= JOYCAPS_HASZ;
    if (hasAxis(3)) caps->wCaps |= JOYCAPS_HASR;
    if (hasAxis(4)) caps->wCaps |= JOYCAPS_HASU;
    if (hasAxis(5)) caps->wCaps |= JOYCAPS_HASV;
    if (hasPointOfView()) caps->wCaps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
    caps->wMaxAxes = maxAxes;
    caps->wNumAxes = UINT(axes);
    caps->wMaxButtons = maxButtons;
    return JOYERR_NOERROR;
}

MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info) {
    // The caller must set dwSize and dwFlags before the call; both are read from the structure
    // that receives the result.
    if (!info || info->dwSize != sizeof(JOYINFOEX)) return MMSYSERR_INVALPARAM;
    if (id != JOYSTICKID1) return JOYERR_PARMS;
    if (!openDevice()) return JOYERR_UNPLUGGED;
    DWORD flags = info->dwFlags;
    DWORD* positions[maxAxes] = {&info->dwXpos, &info->dwYpos, &info->dwZpos,
                                 &info->dwRpos, &info->dwUpos, &info->dwVpos};
    for (int i = 0; i < maxAxes; i++) {
        // The six axis flags are consecutive bits in the order of the positions array: i = 3 tests
        // 0x0008, JOY_RETURNR, and fills dwRpos. Fields whose flag is not set keep what the caller
        // had in them.
        if (flags & (JOY_RETURNX << i)) *positions[i] = axisPosition(i);
    }
    if (flags & JOY_RETURNBUTTONS) {
        info->dwButtons = buttonMask();
        // The number of buttons held down, not the index of one: a mask of binary 101 gives 2.
        info->dwButtonNumber = DWORD(__builtin_popcount(info->dwButtons));
    }
    if (flags & (JOY_RETURNPOV | JOY_RETURNPOVCTS)) info->dwPOV = pointOfView();
    return JOYERR_NOERROR;
}
