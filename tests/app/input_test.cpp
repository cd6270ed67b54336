// Input through the application: routing to the widgets first, mouse
// capture and mouse look, fixed and bound keys, the joystick, and the camera
// motion updateControls makes of held keys and axes.

#include "tests/app/test_app.h"

#include "gui/dialog.h"
#include "host/clipboard.h"
#include "host/global_memory.h"
#include "tests/gui/probe_widget.h"
#include "tests/app/isolated_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Entries read "name:event" in the order the widgets were called, so comparing whole logs checks
// both who was asked and who was not.
typedef std::vector<std::string> Log;

// The home is declared before the app, so it is in place when the app is constructed and outlasts
// it. Each test gets a new fixture: no widget, held key or capture carries over.
class Input : public ::testing::Test {
protected:
    // Widgets of one test share the log. As the newest is in front, a test adds the rear widget
    // first and keeps the pointer to change its flags later.
    ProbeWidget* addWidget(const char* name, float x, float y, float w, float h) {
        ProbeWidget* widget = new ProbeWidget(name, &log, x, y, w, h);
        app.widgets.addFirst(widget);  // new widgets go in front
        return widget;
    }
    // Needs a widget in the list, as the first node is read unchecked.
    Widget* front() { return app.widgets.first->value; }

    IsolatedHome home;
    TestApp app;
    Log log;
};

TEST_F(Input, PointerEventsGoToTheFrontWidgetUnderThePointer) {
    ProbeWidget* back = addWidget("back", 0, 0, 100, 100);
    // The squares overlap from 50 to 100: (75, 75) hits both, (10, 10) only the back one and (120,
    // 120) only the front one.
    ProbeWidget* frontWidget = addWidget("front", 50, 50, 100, 100);

    EXPECT_TRUE(app.onMouseMove(75, 75, 0, 0));
    EXPECT_TRUE(app.onMouseButton(75, 75, MOUSE_LEFT, true));
    EXPECT_EQ(log, (Log{"front:move", "front:button"})) << "front to back, the walk stops at the first target";

    log.clear();
    EXPECT_TRUE(app.onMouseMove(10, 10, 0, 0));
    EXPECT_EQ(front(), frontWidget) << "a move never changes the order";
    EXPECT_TRUE(app.onMouseWheel(10, 10, 1));
    EXPECT_EQ(front(), back) << "a wheel step brings its target to the front";
    EXPECT_EQ(log, (Log{"back:move", "back:wheel"}));

    log.clear();
    // The wheel step left this widget behind the other. The click must raise it again even though
    // it answers false.
    frontWidget->answer = false;
    EXPECT_FALSE(app.onMouseButton(120, 120, MOUSE_LEFT, true)) << "the target's answer is the result";
    EXPECT_FALSE(app.mouseCaptured) << "a click on a widget never starts mouse look";
    EXPECT_EQ(front(), frontWidget);
}

TEST_F(Input, HiddenAndDisabledWidgetsGetNoPointerEventsButKeysStillFindThem) {
    ProbeWidget* disabled = addWidget("disabled", 0, 0, 100, 100);
    disabled->enabled = false;
    ProbeWidget* hidden = addWidget("hidden", 0, 0, 100, 100);
    hidden->visible = false;

    EXPECT_FALSE(app.onMouseMove(10, 10, 0, 0));
    EXPECT_TRUE(log.empty());
    // The hidden widget was added last and is in front, but it is neither visible nor capturing,
    // so the key passes it and reaches the disabled one.
    EXPECT_TRUE(app.onKey('K', true)) << "focus routing needs visible or capturing, not enabled";
    EXPECT_EQ(log, (Log{"disabled:key"}));

    log.clear();
    // The roles swap: now no widget is visible, and only the capturing one can be given keys. The
    // wheel step finds no target, as capturing does not help with pointer events.
    disabled->visible = false;
    hidden->capturing = true;
    EXPECT_TRUE(app.onKey('K', false));
    EXPECT_TRUE(app.onJoystickButton(0, true));
    EXPECT_FALSE(app.onMouseWheel(10, 10, 1));
    EXPECT_EQ(log, (Log{"hidden:key", "hidden:joybutton"})) << "a hidden capturing widget gets keys and joystick";
}

TEST_F(Input, AClickOnEmptySpaceStartsMouseLookWhichThenKeepsTheWidgetsOut) {
    struct Case {
        MouseButton button;
        bool pressed;
        bool captures;
    };
    const Case cases[] = {{MOUSE_LEFT, true, true}, {MOUSE_RIGHT, true, false}, {MOUSE_LEFT, false, false}};
    for (const Case& c : cases) {
        // A new app for each case, because a capture left by the first would change how the next
        // click is handled.
        TestApp fresh;
        EXPECT_EQ(fresh.onMouseButton(5, 5, c.button, c.pressed), c.captures);
        EXPECT_EQ(fresh.mouseCaptured, c.captures);
    }

    // The widget covers (5, 5), so its missing button and wheel entries come from the capture and
    // not from a pointer that missed it.
    addWidget("w", 0, 0, 1000, 1000);
    app.mouseCaptured = true;
    EXPECT_FALSE(app.onMouseButton(5, 5, MOUSE_LEFT, true));
    EXPECT_FALSE(app.onMouseWheel(5, 5, 1));
    EXPECT_FALSE(app.onKey('K', true)) << "keys skip the widgets while captured";
    EXPECT_TRUE(app.keys['K']);
    EXPECT_TRUE(app.onJoystickButton(1, true)) << "joystick events reach the widgets in either state";
    EXPECT_EQ(log, (Log{"w:joybutton"}));
}

TEST_F(Input, MouseLookTurnsFromTheClientCentreAndDropsTheRecentringMove) {
    app.width = 640;
    app.height = 480;
    app.mouseSensibility = 0.01f;
    app.mouseCaptured = true;

    // The centre is (320, 240), so the offset is (10, -10) and 10 * 0.01 gives 0.1 on each angle.
    // The last two arguments are 99 to show that they do not enter the result.
    EXPECT_TRUE(app.onMouseMove(330, 230, 99, 99));  // 10 right of and 10 above the centre
    EXPECT_FLOAT_EQ(app.wy, -0.1f);
    EXPECT_FLOAT_EQ(app.wx, -0.1f);
    // If this move counted, its offset of (80, 160) would change the angles by 0.8 and 1.6.
    EXPECT_TRUE(app.onMouseMove(400, 400, 0, 0)) << "the re-centring's own move";
    EXPECT_FLOAT_EQ(app.wy, -0.1f);
    EXPECT_FLOAT_EQ(app.wx, -0.1f);

    app.invertMouse = true;
    // The move after the dropped one counts again. The same 10 pixels up now add 0.1 to wx, taking
    // -0.1 back to 0, while the centred x leaves wy alone.
    EXPECT_TRUE(app.onMouseMove(320, 230, 0, 0));
    EXPECT_FLOAT_EQ(app.wx, 0.0f) << "inverted: moving up pitches the other way";
    EXPECT_FLOAT_EQ(app.wy, -0.1f);
}

TEST_F(Input, KeysAreRecordedWhoeverTakesThemExceptScreenshotAndBenchmark) {
    ProbeWidget* widget = addWidget("w", 0, 0, 10, 10);
    bool showFPS = app.showFPS;
    EXPECT_TRUE(app.onKey(app.keyFPS, true));
    EXPECT_EQ(app.showFPS, showFPS) << "the widget consumed it";
    EXPECT_TRUE(app.keys[app.keyFPS]) << "but it is recorded as held";

    // From here the widget declines, so the results below come from the app's own handling.
    widget->answer = false;
    EXPECT_FALSE(app.onKey(app.keyFPS, false)) << "a release nobody takes";
    EXPECT_FALSE(app.keys[app.keyFPS]);

    app.keyScreenshot = 'S';  // no capture: the screenshot fails and says so
    EXPECT_TRUE(app.onKey('S', true));
    EXPECT_TRUE(app.onKey(app.keyBenchmark, true));
    EXPECT_TRUE(app.onKey(app.keyBenchmark, true));
    EXPECT_FALSE(app.keys['S']);
    EXPECT_FALSE(app.keys[app.keyBenchmark]);

    EXPECT_FALSE(app.onKey(70000, true)) << "codes past the table are not recorded";
}

TEST_F(Input, BoundActionKeys) {
    // Away from the origin, so that the reset below has something to change. There are no widgets
    // here to take the keys first.
    app.camPos = vec3{1, 1, 1};
    bool showFPS = app.showFPS;
    EXPECT_TRUE(app.onKey(app.keyFPS, true));
    EXPECT_EQ(app.showFPS, !showFPS);
    EXPECT_TRUE(app.onKey(app.keyReset, true));
    EXPECT_EQ(app.camPos.x, 0);
    EXPECT_FALSE(app.onKey('Q', true)) << "an unbound key is only recorded";
    EXPECT_TRUE(app.keys['Q']);

    // Escape while captured in a window releases the mouse.
    app.mouseCaptured = true;
    EXPECT_TRUE(app.onKey(VK_ESCAPE, true));
    EXPECT_FALSE(app.mouseCaptured);
}

// The text is copied before the unlock, after which the pointer may no longer be used. The block
// stays the clipboard's and is not freed here. A failed open returns a marker text, which cannot
// be mistaken for an empty clipboard.
std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "<clipboard not open>";
    HANDLE block = GetClipboardData(CF_TEXT);
    if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
        text = bytes;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

TEST_F(Input, F12CopiesTheCameraAndStillPerformsTheActionBoundToIt) {
    app.keyFPS = VK_F12;
    bool showFPS = app.showFPS;
    app.camPos = vec3{0, 0, -1};
    EXPECT_TRUE(app.onKey(VK_F12, true));
    EXPECT_EQ(app.showFPS, !showFPS);
    // The comparison is exact, down to 15 decimals and CR LF line ends. It can be, because 0 and
    // -1 have exact float values.
    EXPECT_EQ(clipboardText(),
              "camPos = vec3(0.000000000000000f, 0.000000000000000f, -1.000000000000000f);\r\n"
              "wx = 0.000000000000000f;\r\n"
              "wy = 0.000000000000000f;\r\n");
}

TEST_F(Input, JoystickAxesAreDeadZonedAndStoredWhateverTheWidgetsSay) {
    struct Case {
        float value, stored;
    };
    // Up to 0.2 either way reads as 0, and the rest is stretched to reach 1 at full deflection:
    // (0.6 - 0.2) / 0.8 = 0.5. Without the stretch the value would jump at the edge of the dead
    // zone.
    const Case cases[] = {{0.2f, 0}, {-0.2f, 0}, {0.1f, 0}, {1, 1}, {-1, -1}, {-0.6f, -0.5f}, {0.6f, 0.5f}};
    ProbeWidget* widget = addWidget("w", 0, 0, 10, 10);
    widget->answer = true;
    for (const Case& c : cases) {
        EXPECT_TRUE(app.onJoystickAxis(5, c.value));
        EXPECT_NEAR(app.joystickAxes[5], c.stored, 1e-6f) << "value " << c.value;
    }
    // A known value in a valid slot shows that the refused indices do not write there. They are
    // refused although the widget would answer true.
    app.joystickAxes[0] = 0.5f;
    EXPECT_FALSE(app.onJoystickAxis(8, 1));
    EXPECT_FALSE(app.onJoystickAxis(-1, 1));
    EXPECT_EQ(app.joystickAxes[0], 0.5f);
    EXPECT_FALSE(app.onJoystickButton(32, true));
    EXPECT_FALSE(app.onJoystickButton(-1, true));
}

TEST_F(Input, TheOptionsKeyAndButtonToggleTheDialogs) {
    app.buildOptionsDialog();
    app.mouseCaptured = true;
    EXPECT_TRUE(app.onKey(app.keyOptions, true));
    EXPECT_TRUE(app.optionsDialog->visible);
    EXPECT_FALSE(app.mouseCaptured) << "showing the dialog releases the mouse";
    // The key opened the dialog and the button closes it, so both act on the same state. The
    // button is still recorded as held.
    EXPECT_TRUE(app.onJoystickButton(app.optionsButton, true)) << "the dialog does not take the button";
    EXPECT_FALSE(app.optionsDialog->visible);
    EXPECT_TRUE(app.joystickButtons[app.optionsButton]);
}

// Camera motion of one updateControls with frameTime 0.5 s and speed 2: one
// unit per normalised direction.
TEST_F(Input, HeldKeysMoveAtSpeedAndOppositeKeysCancel) {
    struct Case {
        const char* what;
        // Cases name bindings, not key codes, so they hold whatever keys the defaults assign.
        std::vector<int BaseApp::*> held;
        vec3 moved;
    };
    // About 0.707, the share of each axis in a diagonal of length 1. Unnormalised, left and
    // forward together would move 1.414.
    const float d = std::sqrt(0.5f);
    // Opposite keys must cancel before the direction is normalised: down with forward and backward
    // still moves a full unit down. Left with right leaves a zero vector, which must give no
    // motion rather than a division by zero.
    const Case cases[] = {
        {"left", {&BaseApp::keyLeft}, {-1, 0, 0}},
        {"left and right", {&BaseApp::keyLeft, &BaseApp::keyRight}, {0, 0, 0}},
        {"left and forward, diagonal at speed", {&BaseApp::keyLeft, &BaseApp::keyForward}, {-d, 0, d}},
        {"up and backward", {&BaseApp::keyUp, &BaseApp::keyBackward}, {0, d, -d}},
        {"down, forward and backward", {&BaseApp::keyDown, &BaseApp::keyForward, &BaseApp::keyBackward}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp fresh;
        fresh.frameTime = 0.5f;
        fresh.speed = 2;
        for (int BaseApp::*key : c.held) fresh.keys[fresh.*key] = true;
        fresh.updateControls();
        EXPECT_NEAR(fresh.camPos.x, c.moved.x, 1e-6f);
        EXPECT_NEAR(fresh.camPos.y, c.moved.y, 1e-6f);
        EXPECT_NEAR(fresh.camPos.z, c.moved.z, 1e-6f);
    }
}

TEST_F(Input, TheCameraMovesAlongItsOwnAxes) {
    app.frameTime = 1;
    app.speed = 1;
    // The float nearest to a quarter turn is not exact, so z ends close to 0 and is compared with
    // a tolerance.
    app.wy = float(M_PI / 2);  // turned a quarter: forward is -x
    app.keys[app.keyForward] = true;
    app.updateControls();
    EXPECT_NEAR(app.camPos.x, -1, 1e-6f);
    EXPECT_NEAR(app.camPos.z, 0, 1e-6f);
}

TEST_F(Input, JoystickStrafeScalesWithDeflectionAndTurnsTwoRadiansPerSecond) {
    app.frameTime = 0.5f;
    app.speed = 2;
    // Defaults: X strafes sideways, Y up (inverted), Z forward (inverted),
    // R pitches, U yaws (inverted).
    app.joystickAxes[0] = 1;
    app.joystickAxes[1] = 1;
    app.joystickAxes[2] = 0.5f;
    app.joystickAxes[3] = 0.5f;
    app.joystickAxes[4] = 0.25f;
    // Full deflection moves 0.5 s * 2 = 1 unit, so the axes give 1, -1 and -0.5. Turning covers 2
    // * 0.5 s = 1 radian at full deflection: 0.5 pitches by 0.5, and 0.25, inverted, yaws by
    // -0.25.
    app.updateControls();
    EXPECT_NEAR(app.camPos.x, 1, 1e-6f);
    EXPECT_NEAR(app.camPos.y, -1, 1e-6f);
    EXPECT_NEAR(app.camPos.z, -0.5f, 1e-6f) << "not normalised";
    EXPECT_NEAR(app.wx, 0.5f, 1e-6f);
    EXPECT_NEAR(app.wy, -0.25f, 1e-6f);

    TestApp unbound;
    unbound.frameTime = 1;
    unbound.strafeXAxis = -1;
    unbound.turnXAxis = 9;  // out of range from a hand-edited store: disabled
    // Axis 0 is fully deflected, so an invalid binding that fell back to it would move or turn the
    // camera.
    unbound.joystickAxes[0] = 1;
    unbound.updateControls();
    EXPECT_EQ(unbound.camPos.x, 0);
    EXPECT_EQ(unbound.wx, 0);
}

}  // namespace
