// Joystick capabilities into request flags, scale and bias; readings into
// the button and axis events of what changed.

#include "tests/app/minimal_app.h"
#include "platform/joystick_poll.h"
#include "tests/support/temp_config_home.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Event {
    bool isAxis;
    int index;
    float value;  // axis value, or 1 / 0 for a button
};

// An application that only records the joystick events it is given.
class JoystickRecorder : public MinimalApp {
public:
    bool onJoystickAxis(int axis, float value) override {
        events.push_back({true, axis, value});
        return false;
    }
    bool onJoystickButton(int button, bool pressed) override {
        events.push_back({false, button, pressed ? 1.0f : 0.0f});
        return false;
    }
    std::vector<Event> events;
};

JOYCAPSA capabilities(UINT caps, UINT buttons) {
    JOYCAPSA c = {};
    c.wXmin = c.wYmin = c.wZmin = c.wRmin = c.wUmin = c.wVmin = 0;
    c.wXmax = c.wYmax = c.wZmax = c.wRmax = c.wUmax = c.wVmax = 65535;
    c.wNumButtons = buttons;
    c.wCaps = caps;
    return c;
}

JOYINFOEX reading(DWORD x, DWORD y, DWORD z, DWORD r, DWORD u, DWORD v, DWORD buttons) {
    JOYINFOEX info = {};
    info.dwSize = sizeof(info);
    info.dwXpos = x;
    info.dwYpos = y;
    info.dwZpos = z;
    info.dwRpos = r;
    info.dwUpos = u;
    info.dwVpos = v;
    info.dwButtons = buttons;
    return info;
}

class JoystickPollTest : public TempConfigHome {};

TEST_F(JoystickPollTest, CapabilitiesChooseTheAxesAndMapTheirRangeOntoMinusOneToOne) {
    JoystickPoll plain;
    plain.setCapabilities(capabilities(0, 4));
    EXPECT_EQ(plain.flags, DWORD(JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS));

    JoystickPoll full;
    JOYCAPSA caps = capabilities(JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV | JOYCAPS_HASPOV, 4);
    caps.wRmin = 100;  // an axis of a range of its own
    caps.wRmax = 300;
    full.setCapabilities(caps);
    EXPECT_EQ(full.flags, DWORD(0x83 | JOY_RETURNZ | JOY_RETURNR | JOY_RETURNU | JOY_RETURNV));
    for (int axis = 0; axis < JoystickPoll::AXIS_COUNT; axis++) {
        SCOPED_TRACE(axis);
        float min = axis == 3 ? 100.0f : 0.0f, max = axis == 3 ? 300.0f : 65535.0f;
        EXPECT_NEAR(full.bias[axis] + full.scale[axis] * min, -1.0f, 1e-5);
        EXPECT_NEAR(full.bias[axis] + full.scale[axis] * max, 1.0f, 1e-5);
    }
    EXPECT_NEAR(full.bias[3] + full.scale[3] * 200, 0.0f, 1e-5);
}

TEST_F(JoystickPollTest, OnlyChangesAreDeliveredButtonsFirstInAscendingOrder) {
    JoystickRecorder recorder;
    JoystickPoll poll;
    poll.setCapabilities(capabilities(JOYCAPS_HASZ, 3));

    // First reading: every requested axis away from 0, and the pressed buttons.
    // Bit 5 is past the button count; R is not requested.
    poll.deliver(reading(65535, 0, 32768, 999, 0, 0, 0x1 | 0x4 | 0x20), recorder);
    ASSERT_EQ(recorder.events.size(), 4u);
    EXPECT_FALSE(recorder.events[0].isAxis);
    EXPECT_EQ(recorder.events[0].index, 0);
    EXPECT_EQ(recorder.events[0].value, 1.0f);
    EXPECT_FALSE(recorder.events[1].isAxis);
    EXPECT_EQ(recorder.events[1].index, 2);
    EXPECT_TRUE(recorder.events[2].isAxis);
    EXPECT_EQ(recorder.events[2].index, 0);
    EXPECT_NEAR(recorder.events[2].value, 1.0f, 1e-5);
    EXPECT_TRUE(recorder.events[3].isAxis);
    EXPECT_EQ(recorder.events[3].index, 2);
    EXPECT_NEAR(recorder.events[3].value, 0.0f, 1e-4);

    // At rest: nothing.
    recorder.events.clear();
    poll.deliver(reading(65535, 0, 32768, 5, 7, 7, 0x1 | 0x4 | 0x20), recorder);
    EXPECT_TRUE(recorder.events.empty());

    // Button 0 released, button 1 pressed, Y moved.
    poll.deliver(reading(65535, 0, 32768, 5, 7, 7, 0x2 | 0x4), recorder);
    poll.deliver(reading(65535, 16384, 32768, 5, 7, 7, 0x2 | 0x4), recorder);
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[0].index, 0);
    EXPECT_EQ(recorder.events[0].value, 0.0f);
    EXPECT_EQ(recorder.events[1].index, 1);
    EXPECT_EQ(recorder.events[1].value, 1.0f);
    EXPECT_TRUE(recorder.events[2].isAxis);
    EXPECT_EQ(recorder.events[2].index, 1);
    EXPECT_NEAR(recorder.events[2].value, -0.5f, 1e-4);
}

// A device claiming more buttons than the 32-bit mask holds gets its 32.
TEST_F(JoystickPollTest, AButtonCountAbove32StopsAtTheMask) {
    JoystickRecorder recorder;
    JoystickPoll poll;
    poll.setCapabilities(capabilities(0, 40));
    poll.deliver(reading(0, 0, 0, 0, 0, 0, 0x80000001u), recorder);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].index, 0);
    EXPECT_EQ(recorder.events[1].index, 31);
}

}  // namespace
