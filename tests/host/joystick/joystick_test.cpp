// Joystick capabilities and positions, on SDL's virtual joysticks.

#include "host/joystick.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

namespace {

// Gives a test one SDL virtual joystick at a time, which the calls under test see as JOYSTICKID1.
// index and device describe it together: attach() sets both and detach() resets both. attach()
// does not remove an earlier device, so a test that loops over devices must call detach() at the
// end of each round.
class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Real devices would take index 0.
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // A real device would answer as JOYSTICKID1 in place of the virtual one. Skipping in SetUp
        // keeps the test body from running at all.
        if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a joystick is plugged in";
    }
    // Runs after a failed ASSERT or a skip in the test body too, so a loop left early does not
    // leave its device for the next test.
    void TearDown() override { detach(); }

    // Unplugs the virtual device, if any.
    void detach() {
        // The handle is closed before its device is detached. The two checks and the resets below
        // let this run twice, as when a test detaches and TearDown follows.
        if (device) SDL_JoystickClose(device);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        device = nullptr;
        index = -1;
    }

    void attach(SDL_JoystickType type, int axes, int buttons, int hats) {
        index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        ASSERT_GE(index, 0) << SDL_GetError();
        device = SDL_JoystickOpen(index);
        ASSERT_NE(device, nullptr) << SDL_GetError();
    }

    JOYINFOEX position(DWORD flags = JOY_RETURNALL) {
        // Values set on a virtual joystick take effect only at the next update, so without this
        // the call would read the old state.
        SDL_JoystickUpdate();
        JOYINFOEX info{};
        info.dwSize = sizeof info;
        info.dwFlags = flags;
        // EXPECT, because an ASSERT needs a function that returns void.
        EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_NOERROR);
        return info;
    }

    int index = -1;
    SDL_Joystick* device = nullptr;
};

}  // namespace

TEST_F(JoystickTest, WithoutAJoystickBothCallsFail) {
    JOYCAPSA caps;
    // Nothing has been attached, so even well-formed arguments get the unplugged error.
    EXPECT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_UNPLUGGED);
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
}

TEST_F(JoystickTest, BadSizesAndOtherJoysticksAreRefused) {
    // With a device present, the refusals below come from the arguments and not from a missing
    // joystick.
    attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    JOYCAPSA caps;
    EXPECT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps - 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(joyGetDevCapsA(JOYSTICKID1, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
    EXPECT_EQ(joyGetDevCapsA(JOYSTICKID2, &caps, sizeof caps), JOYERR_PARMS);
    JOYINFOEX info{};
    // A size short of the full structure is refused even for the joystick that is there.
    info.dwSize = 40;
    EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &info), MMSYSERR_INVALPARAM);
    info.dwSize = sizeof info;
    EXPECT_EQ(joyGetPosEx(JOYSTICKID2, &info), JOYERR_PARMS);
}

// The capability flags name exactly the axes the device has.
TEST_F(JoystickTest, CapabilitiesFollowTheDevicesAxesAndButtons) {
    // X and Y have no flag, so two axes give 0; the third adds Z, the fourth R, the fifth U and
    // the sixth V. Eight axes claim no more than six do, and 40 buttons are reported as 32, the
    // number of bits in the button mask. A hat adds the two POV flags.
    struct Case {
        int axes, buttons, hats;
        UINT caps;
        UINT numButtons;
    } cases[] = {
        {2, 4, 0, 0, 4},
        {3, 8, 0, JOYCAPS_HASZ, 8},
        {4, 12, 1, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASPOV | JOYCAPS_POV4DIR, 12},
        {6, 40, 0, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV, 32},
        {8, 32, 0, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axes);
        attach(SDL_JOYSTICK_TYPE_UNKNOWN, c.axes, c.buttons, c.hats);
        // These expectations hold for the raw layout; a device that SDL recognises as a game
        // controller is reported in the standard layout instead.
        ASSERT_FALSE(SDL_IsGameController(index));
        JOYCAPSA caps;
        ASSERT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_NOERROR);
        EXPECT_EQ(caps.wCaps, c.caps);
        EXPECT_EQ(caps.wNumButtons, c.numButtons);
        EXPECT_EQ(caps.wXmin, 0u);
        EXPECT_EQ(caps.wXmax, 65535u);
        EXPECT_EQ(caps.wYmax, 65535u);
        EXPECT_LE(caps.wNumAxes, 6u);
        // Frees index 0 so that the next round's device is again the first joystick.
        detach();
    }
}

TEST_F(JoystickTest, PositionsAreRawUnsignedAndButtonsAMask) {
    attach(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 12, 1);
    // Positions are SDL's signed values plus 32768: -32768 becomes 0, 32767 becomes 65535, 0
    // becomes 32768 and -16384 becomes 16384.
    SDL_JoystickSetVirtualAxis(device, 0, -32768);
    SDL_JoystickSetVirtualAxis(device, 1, 32767);
    SDL_JoystickSetVirtualAxis(device, 2, 0);
    SDL_JoystickSetVirtualAxis(device, 3, -16384);
    SDL_JoystickSetVirtualButton(device, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(device, 7, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(device, 11, SDL_PRESSED);
    // Right and down is 135 degrees clockwise from up, expected below in hundredths of a degree as
    // 13500.
    SDL_JoystickSetVirtualHat(device, 0, SDL_HAT_RIGHTDOWN);
    JOYINFOEX info = position();
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwYpos, 65535u);
    EXPECT_EQ(info.dwZpos, 32768u);
    EXPECT_EQ(info.dwRpos, 16384u);
    EXPECT_EQ(info.dwButtons, (1u << 0) | (1u << 7) | (1u << 11));
    // This is how many buttons are down, three here, not the number of any one button.
    EXPECT_EQ(info.dwButtonNumber, 3u);
    EXPECT_EQ(info.dwPOV, 13500u);

    // Only what was asked for is written.
    JOYINFOEX partial{};
    partial.dwSize = sizeof partial;
    partial.dwFlags = JOY_RETURNX | JOY_RETURNBUTTONS;
    // A marker in a field that the flags do not ask for; it must still be 77 after the call.
    // position() cannot be used here because it starts from a zeroed structure.
    partial.dwYpos = 77;
    ASSERT_EQ(joyGetPosEx(JOYSTICKID1, &partial), JOYERR_NOERROR);
    EXPECT_EQ(partial.dwXpos, 0u);
    EXPECT_EQ(partial.dwYpos, 77u);
}

// A game controller in the usual layout: Start is button 7.
TEST_F(JoystickTest, GameControllersUseTheStandardLayout) {
    // Sized by SDL's own limits, so each SDL_CONTROLLER_* axis and button constant is a valid
    // index on the device.
    attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (!SDL_IsGameController(index)) GTEST_SKIP() << "SDL gives this virtual device no controller mapping";
    JOYCAPSA caps;
    ASSERT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_NOERROR);
    // The mask looks at the four optional axes only. V is expected to be absent although the
    // device has six axes, because a controller's two triggers have just Z between them.
    EXPECT_EQ(caps.wCaps & (JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV),
              UINT(JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU));
    // Ten whatever the device has, unlike the raw layout, which follows the device's own count up
    // to 32.
    EXPECT_EQ(caps.wNumButtons, 10u);

    // Start is button 6 in SDL's numbering and is expected as bit 7 below, so this checks the
    // remapping and not a plain copy.
    SDL_JoystickSetVirtualButton(device, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(device, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    SDL_JoystickSetVirtualAxis(device, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    JOYINFOEX info = position();
    EXPECT_EQ(info.dwButtons, 1u << 7);
    EXPECT_EQ(info.dwUpos, 65535u) << "right stick horizontal";
    EXPECT_EQ(info.dwZpos, 65535u) << "left trigger";
}

// A controller whose mapping lacks the triggers or the right stick claims
// only the axes it has; the missing ones rest at the centre.
TEST_F(JoystickTest, GameControllersClaimOnlyTheirMappedAxes) {
    struct Case {
        const char* what;
        // Bit n stands for SDL axis n, the form that axis_mask takes below.
        Uint32 axes;  // SDL_CONTROLLER_AXIS_* bits
        UINT caps;
    } cases[] = {
        {"left stick only", (1u << SDL_CONTROLLER_AXIS_LEFTX) | (1u << SDL_CONTROLLER_AXIS_LEFTY), 0},
        {"left stick and triggers",
         (1u << SDL_CONTROLLER_AXIS_LEFTX) | (1u << SDL_CONTROLLER_AXIS_LEFTY) |
             (1u << SDL_CONTROLLER_AXIS_TRIGGERLEFT) | (1u << SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
         JOYCAPS_HASZ},
        {"both sticks, no triggers",
         (1u << SDL_CONTROLLER_AXIS_LEFTX) | (1u << SDL_CONTROLLER_AXIS_LEFTY) | (1u << SDL_CONTROLLER_AXIS_RIGHTX) |
             (1u << SDL_CONTROLLER_AXIS_RIGHTY),
         JOYCAPS_HASR | JOYCAPS_HASU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plain attach() cannot say which axes are mapped, so the device is described here in
        // full. naxes stays at the maximum while axis_mask limits what the mapping names. index
        // and device are still set, so detach() and TearDown work as usual.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.axis_mask = c.axes;
        // Sets each bit below SDL_CONTROLLER_BUTTON_MAX, so no button is missing; a maximum of 3
        // would give 8 - 1 = 7, bits 0 to 2.
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        device = SDL_JoystickOpen(index);
        ASSERT_NE(device, nullptr);
        // Ends the whole test and not just this case; TearDown then unplugs the device.
        if (!SDL_IsGameController(index)) GTEST_SKIP() << "SDL gives this virtual device no controller mapping";
        JOYCAPSA caps;
        ASSERT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_NOERROR);
        EXPECT_EQ(caps.wCaps & (JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV), c.caps);
        JOYINFOEX info = position();
        // 32768 is a signed 0 after the shift, so an axis the controller does not claim reads as
        // centred and not as pushed to one end.
        if (!(c.caps & JOYCAPS_HASZ)) {
            EXPECT_EQ(info.dwZpos, 32768u);
        }
        if (!(c.caps & JOYCAPS_HASU)) {
            EXPECT_EQ(info.dwUpos, 32768u);
        }
        detach();
    }
}

TEST_F(JoystickTest, UnpluggingMakesTheCallsFail) {
    attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    JOYCAPSA caps;
    // Succeeding first shows that the later failure comes from unplugging and not from a device
    // that was never seen.
    ASSERT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_NOERROR);
    detach();
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
}
