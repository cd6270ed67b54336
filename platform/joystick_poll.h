#pragma once
// Joystick 0 for the frame loop: its capabilities, read once at start-up,
// and the poll that delivers what changed since the last delivery.
//
// Axes X, Y, Z, R, U, V are indices 0 to 5; X and Y always exist, the others
// when the capabilities name them. A raw position p of an axis with range
// min ... max is delivered as bias + scale * p with scale = 2 / (max - min)
// and bias = 1 - scale * max, so min gives -1 and max +1. Buttons are
// delivered for indices below the capabilities' button count, in ascending
// order. The last delivered mask and positions (initially 0) live as long as
// the reader: a restart does not reset them, and a joystick at rest delivers
// nothing.

#include "host/joystick.h"

class BaseApp;

class JoystickPoll {
public:
    static const int AXIS_COUNT = 6;

    // Reads joystick 0's capabilities; false (and no joystick for the run)
    // when there is none.
    bool open();
    // Sets up the request flags, scale and bias from capabilities.
    void setCapabilities(const JOYCAPSA& caps);
    bool present() const { return flags != 0; }

    // Reads the position and delivers the changes; a failed read delivers
    // nothing.
    void poll(BaseApp& app);
    // Delivers the changes of one reading.
    void deliver(const JOYINFOEX& info, BaseApp& app);

    DWORD flags = 0;  // JOY_RETURN* request flags; 0: no joystick
    float scale[AXIS_COUNT] = {};
    float bias[AXIS_COUNT] = {};
    JOYCAPSA caps = {};

private:
    DWORD lastButtons = 0;
    DWORD lastPosition[AXIS_COUNT] = {};
};
