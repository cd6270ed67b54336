/*
 * Turns joystick readings into button and axis calls on the application. setCapabilities fixes
 * which axes are requested and how they are scaled; poll reads with those flags, and deliver
 * compares the reading with the last one. Until setCapabilities has run, directly or through open,
 * flags is 0 and poll does nothing.
 */
#include "platform/joystick_poll.h"

#include "app/base_app.h"

namespace {

// Indexed by axis like scale, bias and the position array in deliver, so all four must keep the
// same order.
const DWORD AXIS_FLAG[JoystickPoll::AXIS_COUNT] = {JOY_RETURNX, JOY_RETURNY, JOY_RETURNZ,
                                                   JOY_RETURNR, JOY_RETURNU, JOY_RETURNV};
const int MAX_BUTTONS = 32;

// The difference of the range is taken as a signed 32-bit number, the
// maximum as unsigned.
void axisMapping(UINT min, UINT max, float& scale, float& bias) {
    // Range 0 to 1000: scale is 0.002 and bias 1 - 0.002 * 1000 = -1, so raw 500 gives 0.
    scale = 2.0f / float(int32_t(max - min));
    bias = 1.0f - scale * float(max);
}

}  // namespace

bool JoystickPoll::open() {
    JOYCAPSA found;
    if (joyGetDevCapsA(JOYSTICKID1, &found, sizeof(found)) != JOYERR_NOERROR) return false;
    setCapabilities(found);
    return true;
}

void JoystickPoll::setCapabilities(const JOYCAPSA& capabilities) {
    caps = capabilities;
    flags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
    axisMapping(caps.wXmin, caps.wXmax, scale[0], bias[0]);
    axisMapping(caps.wYmin, caps.wYmax, scale[1], bias[1]);
    if (caps.wCaps & JOYCAPS_HASZ) {
        flags |= JOY_RETURNZ;
        axisMapping(caps.wZmin, caps.wZmax, scale[2], bias[2]);
    }
    if (caps.wCaps & JOYCAPS_HASR) {
        flags |= JOY_RETURNR;
        axisMapping(caps.wRmin, caps.wRmax, scale[3], bias[3]);
    }
    if (caps.wCaps & JOYCAPS_HASU) {
        flags |= JOY_RETURNU;
        axisMapping(caps.wUmin, caps.wUmax, scale[4], bias[4]);
    }
    if (caps.wCaps & JOYCAPS_HASV) {
        flags |= JOY_RETURNV;
        axisMapping(caps.wVmin, caps.wVmax, scale[5], bias[5]);
    }
}

void JoystickPoll::poll(BaseApp& app) {
    if (flags == 0) return;
    JOYINFOEX info = {};
    info.dwSize = sizeof(info);
    info.dwFlags = flags;
    if (joyGetPosEx(JOYSTICKID1, &info) != JOYERR_NOERROR) return;
    deliver(info, app);
}

void JoystickPoll::deliver(const JOYINFOEX& info, BaseApp& app) {
    // Mask 0110 after 0011 gives 0101: button 0 is reported released and button 2 pressed.
    DWORD changed = info.dwButtons ^ lastButtons;
    if (changed) {
        // Bits past 31 do not exist in the mask, whatever the count says.
        UINT buttons = caps.wNumButtons < UINT(MAX_BUTTONS) ? caps.wNumButtons : UINT(MAX_BUTTONS);
        for (UINT i = 0; i < buttons; i++) {
            DWORD bit = DWORD(1) << i;
            if (changed & bit) app.onJoystickButton(int(i), (info.dwButtons & bit) != 0);
        }
    }
    lastButtons = info.dwButtons;

    const DWORD position[AXIS_COUNT] = {info.dwXpos, info.dwYpos, info.dwZpos, info.dwRpos, info.dwUpos, info.dwVpos};
    for (int axis = 0; axis < AXIS_COUNT; axis++) {
        // An axis whose first reading is 0 matches the initial value, so the application hears
        // nothing until it moves.
        if (!(flags & AXIS_FLAG[axis]) || position[axis] == lastPosition[axis]) continue;
        app.onJoystickAxis(axis, bias[axis] + scale[axis] * float(position[axis]));
        lastPosition[axis] = position[axis];
    }
}
