// The run of an application: start-up, device lives with restarts, the frame
// loop with its minimised sleep, the end of the program, and the widget pass
// with its deferred deletion.

#include "tests/app/test_app.h"

#include "gui/dialog.h"
#include "host/app_services.h"
#include "tests/app/isolated_home.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a TestApp under a ScriptedShell and compares the slot calls it records with the expected
// sequence. Each script step runs in one pump, and a frame follows if the step leaves a device and
// a visible window, so a step sees what the frame before it did. After its last step the shell
// ends the run, so many scripts never ask to quit. Tests about the clock or repeated settings
// reads drive the application directly, without a loop.
typedef std::vector<std::string> Calls;

// The slots of one visible frame. A pump that closes the window or finds it hidden adds none of
// them.
const Calls FRAME = {"beginFrame", "drawFrame", "endFrame"};

// Takes the left operand by value, so the shared FRAME constant and the partial sequences stay
// unchanged while an expected run is put together.
Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Lifecycle : public ::testing::Test {
protected:
    // As a fixture member it is constructed before the test body and destroyed after it, so a
    // TestApp local to the body reads and writes its settings inside the temporary home.
    IsolatedHome home;
};

TEST_F(Lifecycle, StartUpFramesAndQuitCallTheSlotsInOrder) {
    TestApp app;
    ScriptedShell shell(app);
    // Three pumps but two frames: Escape takes the device down within the third pump, before its
    // frame could run.
    shell.script = {[] {}, [] {}, [&] { app.onKey(VK_ESCAPE, true); }};  // Escape quits

    EXPECT_EQ(app.run(shell), 0);
    Calls start = {"init", "resetCamera", "prepareDevice", "initDevice", "load"};
    Calls quit = {"onClose", "unload", "exitDevice", "exit"};
    EXPECT_EQ(app.calls, start + FRAME + FRAME + quit);
    EXPECT_EQ(shell.pumps, 3);
    EXPECT_EQ(shell.repaints, 3) << "a repaint is asked for before every pump";
    EXPECT_EQ(app.renderer, nullptr);
}

TEST_F(Lifecycle, RestartRunsAWholeNewDeviceLifeAndKeepsCameraAndWidgets) {
    TestApp app;
    ScriptedShell shell(app);
    Dialog* options = nullptr;
    shell.script = {
        [&] {
            // Remembered here to show after the run that the second device life kept the same
            // dialog object rather than building another.
            options = app.optionsDialog;
            app.camPos = vec3{1, 2, 3};
            cornerTexture = 5;  // as the widgets made them on this device
            checkTexture = 6;
            // The argument chooses what follows the teardown: false restarts with a new device,
            // true ends the program.
            app.closeWindow(false);
            EXPECT_EQ(cornerTexture, ID_NONE) << "made again on the next device";
            EXPECT_EQ(checkTexture, ID_NONE);
        },
        [] {},
        [&] { app.onKey(VK_ESCAPE, true); },
    };

    EXPECT_EQ(app.run(shell), 0);
    Calls life = {"prepareDevice", "initDevice", "load"};
    Calls end = {"onClose", "unload", "exitDevice"};
    // The first life has no FRAME because its only pump closes the device. The second gets one
    // from the empty step, and then Escape ends it. The slots init, resetCamera and exit stand
    // outside both lives.
    Calls expected = Calls{"init", "resetCamera"} + life + end + life + FRAME + end + Calls{"exit"};
    EXPECT_EQ(app.calls, expected) << "the camera is not reset on restart, and no frame runs once the device is gone";
    EXPECT_EQ(app.deviceLives, 2);
    EXPECT_EQ(app.camPos.x, 1);
    EXPECT_EQ(app.camPos.z, 3);
    EXPECT_EQ(app.optionsDialog, options);
    EXPECT_EQ(app.widgets.first->value, options);
}

TEST_F(Lifecycle, FailuresEndTheProgramWithExitWhereItIsDue) {
    struct Case {
        const char* what;
        // A pointer to the TestApp flag that decides whether one slot succeeds, so a single loop
        // can make a different slot fail in each row.
        bool TestApp::*result;
        Calls calls;
        int pumps;
    };
    // Rows follow start-up order. A failed init is not followed by exit, while later failures are.
    // A failed initDevice gets no exitDevice call, but a failed load does, because by then the
    // device exists.
    const Case cases[] = {
        {"init", &TestApp::initResult, {"init"}, 0},
        {"prepareDevice", &TestApp::prepareResult, {"init", "resetCamera", "prepareDevice", "exit"}, 0},
        {"initDevice", &TestApp::initDeviceResult, {"init", "resetCamera", "prepareDevice", "initDevice", "exit"}, 0},
        // The device goes down without unload; the loop ends at its first
        // pump and the quit path calls exit.
        {"load",
         &TestApp::loadResult,
         {"init", "resetCamera", "prepareDevice", "initDevice", "load", "exitDevice", "exit"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        // Member access binds tighter than the pointer-to-member operator, so this reads as
        // app.*(c.result). It must come before run, which calls the slots.
        app.*c.result = false;
        ScriptedShell shell(app);
        EXPECT_NE(app.run(shell), 0);
        EXPECT_NE(app.exitStatus, 0);
        EXPECT_EQ(app.calls, c.calls);
        EXPECT_EQ(shell.pumps, c.pumps);
        EXPECT_EQ(app.renderer, nullptr);
    }
}

TEST_F(Lifecycle, NoFrameRunsWithoutADeviceEvenWhenTheQuitMessageGoesAstray) {
    TestApp app;
    app.loadResult = false;
    // With the message withheld, the loop has to notice the missing device by itself. The calls
    // and the single pump match the load row of the previous test.
    app.destructionPostsQuit = false;
    ScriptedShell shell(app);
    EXPECT_NE(app.run(shell), 0);
    EXPECT_EQ(app.calls, (Calls{"init", "resetCamera", "prepareDevice", "initDevice", "load", "exitDevice", "exit"}));
    EXPECT_EQ(shell.pumps, 1);
}

TEST_F(Lifecycle, AQuitMessageFromElsewhereEndsTheProgramLikeClosingIt) {
    TestApp closed;
    ScriptedShell closing(closed);
    // The reference run: one frame, then an ordinary close. The second script has the same shape,
    // so the two call lists can be compared directly, without spelling out the sequence.
    closing.script = {[] {}, [&] { closed.closeWindow(true); }};
    EXPECT_EQ(closed.run(closing), 0);

    TestApp app;
    ScriptedShell shell(app);
    shell.script = {[] {}, [&] { app.quitPosted = true; }};  // PostQuitMessage from outside the application
    EXPECT_EQ(app.run(shell), 0);
    EXPECT_EQ(app.calls, closed.calls) << "one device life, ended as a close ends it";
    EXPECT_EQ(app.renderer, nullptr);
}

TEST_F(Lifecycle, ARestartClearsHeldKeysAndQuit) {
    TestApp app;
    ScriptedShell shell(app);
    float zAfterRestart = 0;
    // Pump 0 holds the key and its frame moves the camera. Pump 1 adds joystick input and
    // restarts. Pump 2 finds the input cleared and notes the position, and pump 3 checks that the
    // frame in between left it alone.
    shell.script = {
        [&] { app.onKey(VK_UP, true); },  // Up arrow: forward, held
        [&] {
            EXPECT_GT(app.camPos.z, 0) << "the held key moved the camera";
            app.onJoystickButton(3, true);
            app.onJoystickAxis(0, 1.0f);
            app.closeWindow(false);
        },
        [&] {
            EXPECT_FALSE(app.keys[VK_UP]) << "a key held across a restart is not held until pressed again";
            EXPECT_FALSE(app.joystickButtons[3]);
            EXPECT_EQ(app.joystickAxes[0], 0);
            EXPECT_FALSE(app.quit);
            zAfterRestart = app.camPos.z;
        },
        [&] { EXPECT_EQ(app.camPos.z, zAfterRestart) << "nothing moves the camera after the restart"; },
    };
    EXPECT_EQ(app.run(shell), 0);
    EXPECT_EQ(app.deviceLives, 2);
}

// A stored options key that is no key falls back to F1, and that is said
// once: not again when the first device life reads the settings after the
// start, nor at a restart, nor whenever the same store is read again.
TEST_F(Lifecycle, AnUnusableOptionsKeyIsSaidOnce) {
    // Searching again from one character past each match makes the loop advance until find returns
    // npos. Text without the message gives 0.
    auto timesSaid = [](const std::string& text, const std::string& message) {
        int count = 0;
        for (size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) count++;
        return count;
    };
    {
        TestApp app;
        app.config.setInt("KeyOptions", 0);
        ScriptedShell shell(app);
        shell.script = {[&] { app.closeWindow(false); }, [] {}};  // a restart (Alt+Enter), then the window closes
        // The capture spans the whole run, so a message repeated by either device life would be
        // counted. It has to be ended before the next capture starts.
        testing::internal::CaptureStderr();
        const int status = app.run(shell);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(app.deviceLives, 2);
        EXPECT_EQ(app.keyOptions, VK_F1);
        EXPECT_EQ(timesSaid(told, "the options dialog had no key (KeyOptions 0); it opens with F1"), 1) << told;
    }
    TestApp app;
    // A different bad value from the block above, so the message text differs too. Three readings
    // of this unchanged store must still produce one message.
    app.config.setInt("KeyOptions", -1);
    testing::internal::CaptureStderr();
    for (int reading = 0; reading < 3; reading++) app.loadSettings();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(timesSaid(told, "no key (KeyOptions -1)"), 1) << told;
}

TEST_F(Lifecycle, EscapeWithTheMouseCapturedReleasesItInAWindowAndQuitsInFullscreen) {
    for (bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "fullscreen" : "windowed");
        TestApp app;
        ScriptedShell shell(app);
        shell.script = {[&] {
            // Set directly on the running device, without a restart, because only the way Escape
            // reads the flag matters here.
            app.fullscreen = fullscreen;
            app.captureMouse(true);
            // Drops the start-up calls recorded so far, so that the list checked below holds just
            // what Escape caused.
            app.takeCalls();
            app.onKey(VK_ESCAPE, true);
            EXPECT_FALSE(app.mouseCaptured);
            if (fullscreen)
                EXPECT_EQ(app.calls, (Calls{"onClose", "unload", "exitDevice"}));
            else
                EXPECT_TRUE(app.calls.empty());
        }};
        EXPECT_EQ(app.run(shell), 0);
    }
}

TEST_F(Lifecycle, HeldKeysDoNotMoveTheCameraWhileTheOptionsDialogIsShown) {
    TestApp app;
    ScriptedShell shell(app);
    shell.script = {
        [&] {
            // The forward key is pressed once and never released. The frames after pumps 0 and 1
            // must ignore it while the dialog is shown, and once pump 2 hides the dialog the same
            // press moves the camera.
            app.onKey(app.keyOptions, true);
            app.onKey(app.keyForward, true);
        },
        [] {},
        [&] {
            EXPECT_EQ(app.camPos.z, 0);
            app.onKey(app.keyOptions, true);  // hidden again
        },
        [] {},
        [&] { EXPECT_GT(app.camPos.z, 0); },
    };
    EXPECT_EQ(app.run(shell), 0);
}

TEST_F(Lifecycle, ASecondCloseInTheSamePumpNeitherTearsDownTwiceNorTurnsAQuitIntoARestart) {
    TestApp app;
    ScriptedShell shell(app);
    // Both requests arrive in one step, before the loop can react to the first. A second teardown
    // would repeat onClose, and a restart would show as another prepareDevice in the list.
    shell.script = {[&] {
        app.closeWindow(true);   // the window's close request
        app.closeWindow(false);  // then Alt+Enter, still in the queue
    }};
    EXPECT_EQ(app.run(shell), 0);
    EXPECT_EQ(app.calls, (Calls{"init", "resetCamera", "prepareDevice", "initDevice", "load", "onClose", "unload",
                                "exitDevice", "exit"}));
}

// A frame's duration is a difference of two clock readings since start: after
// a day of running, readings held as floats step by 7.8 ms and 60 Hz frames
// came out as 0, 7.8 or 15.6 ms (movement stuttered).
TEST_F(Lifecycle, FrameTimesStayExactAfterADayOfRunning) {
    TestApp app;
    const double day = 86400;
    // The clock is given as time since start, not as a step. This first reading absorbs the jump
    // of a whole day, so the loop below measures single frames.
    app.advanceClock(day);
    for (int frame = 1; frame <= 60; frame++) {
        // Computed from the frame number instead of adding up steps, so no rounding error
        // accumulates. The divisor must be a double: frame / 60 in integers would be 0 until the
        // last frame.
        app.advanceClock(day + frame / 60.0);
        EXPECT_NEAR(app.frameTime, 1 / 60.0f, 1e-6f) << "frame " << frame;
    }
}

TEST_F(Lifecycle, WhileNothingIsVisibleTheLoopSleepsAndTheNextFrameTimeCoversThePause) {
    TestApp app;
    ScriptedShell shell(app);
    shell.joystick = true;
    std::vector<float> frameTimes;
    std::vector<float> times;
    auto note = [&] {
        frameTimes.push_back(app.frameTime);
        times.push_back(app.time);
    };
    // Pump 0 runs a frame, pumps 1 to 3 show nothing, pump 4 runs a frame.
    shell.hiddenPumps = {1, 2, 3};
    // Notes are taken in pumps 1, 4 and 5. Pumps 1 and 4 both see the frame of pump 0, since none
    // ran in between, and pump 5 sees the frame of pump 4. That makes index 2 the first frame
    // after the pause.
    shell.script = {[] {}, note, [] {}, [] {}, note, note};
    // Read before run starts, so elapsed is an upper bound for any frame time within it. The lower
    // bound of 0.3 s is the three sleeps of 100 ms.
    float before = getTime();
    EXPECT_EQ(app.run(shell), 0);
    float elapsed = getTime() - before;

    EXPECT_EQ(shell.sleeps, (std::vector<unsigned>{100, 100, 100}));
    EXPECT_EQ(shell.polls, (std::vector<int>{0, 4, 5})) << "no joystick polling while minimised";
    int frames = 0;
    for (const std::string& call : app.calls) frames += call == "drawFrame";
    EXPECT_EQ(frames, 3) << "no frames while minimised";
    ASSERT_EQ(frameTimes.size(), 3u);
    // frameTimes[1] is the frame before the pause (seen in the next pump);
    // the frame after it covers the three sleeps.
    EXPECT_GE(frameTimes[2], 0.3f);
    EXPECT_LE(frameTimes[2], elapsed);
    EXPECT_FLOAT_EQ(times[2], times[1] + frameTimes[2]) << "time sums the frame times";
}

// A widget that asks to be deleted, and counts its destruction.
class Disposable : public Widget {
public:
    // The counter belongs to the test and must outlive the widget, which may be deleted as late as
    // the application's destruction.
    explicit Disposable(int* counter) : Widget(0, 0, 10, 10), destroyed(counter) {}
    ~Disposable() override { ++*destroyed; }
    // Any key, pressed or released, marks the widget dead and counts as handled. It does not
    // delete itself, because the input code that called it is still using it.
    bool onKey(unsigned int, bool) override {
        dead = true;
        return true;
    }
    void draw(Renderer*, FontID, SamplerStateID, BlendStateID, DepthStateID) override { draws++; }
    int* destroyed;
    int draws = 0;
};

TEST_F(Lifecycle, DeadWidgetsAreDeletedByTheNextWidgetPassNotDuringInput) {
    TestApp app;
    ScriptedShell shell(app);
    int destroyed = 0;
    Disposable* widget = nullptr;
    shell.script = {
        [&] {
            // Ownership passes to the application with addFirst, so the test never deletes the
            // widget.
            widget = new Disposable(&destroyed);
            app.widgets.addFirst(widget);
        },
        [&] {
            EXPECT_EQ(widget->draws, 1);
            app.onKey('K', true);
            EXPECT_EQ(destroyed, 0) << "not inside the input handler";
        },
        [&] {
            EXPECT_EQ(destroyed, 1);
            // The widget is gone by now, so its address is compared and nothing is read through
            // it.
            EXPECT_NE(app.widgets.first->value, static_cast<Widget*>(widget));
        },
    };
    EXPECT_EQ(app.run(shell), 0);
    EXPECT_EQ(destroyed, 1) << "deleted exactly once";
}

TEST_F(Lifecycle, TheWidgetPassCoversTheClientArea) {
    TestApp app;
    app.config.setInt("WindowedWidth", 800);
    app.config.setInt("WindowedHeight", 600);
    ScriptedShell shell(app);
    std::vector<vec4> areas;
    // Copied out during the run because the renderer no longer exists afterwards. One frame has
    // been drawn by then, hence one area, in the order left, right, top, bottom.
    shell.script = {[] {}, [&] { areas = app.testRenderer()->begin2DCalls; }};
    EXPECT_EQ(app.run(shell), 0);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].x, 0);
    EXPECT_EQ(areas[0].y, 800);
    EXPECT_EQ(areas[0].z, 0);
    EXPECT_EQ(areas[0].w, 600);
}

TEST_F(Lifecycle, DestructionWritesChangedSettingsAndDeletesTheWidgets) {
    int destroyed = 0;
    {
        TestApp app;
        ScriptedShell shell(app);
        shell.script = {[&] {
            app.widgets.addFirst(new Disposable(&destroyed));
            // Changed in memory only. The close at the end of the run saves it to the store, and
            // leaving the block writes the store out.
            app.keyLeft = 'A';
        }};
        EXPECT_EQ(app.run(shell), 0);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    // Constructed after the first application is destroyed, since the constructor reads the
    // registry that the destructor has just written.
    TestApp next;
    next.loadSettings();
    EXPECT_EQ(next.keyLeft, 65) << "saved by onClose, written to the registry by the destructor";
}

}  // namespace
