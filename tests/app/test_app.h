#pragma once
// TestApp: a BaseApp whose device slots stand in for a device life without a
// GPU (a RecordingRenderer, the resolution list filled as the device layer
// fills it) and log every lifecycle call, and ScriptedShell: a window layer
// whose message pumps run scripted input against the application.
//
// As with a real window, exitDevice "destroys the window", which posts the
// quit message: the shell's next pump (or the rest of the current one)
// reports it.

#include "app/base_app.h"
#include "app/shell.h"
#include "tests/gui/recording_renderer.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class AppRenderer : public RecordingRenderer {
public:
    void begin2D(float left, float right, float top, float bottom) override {
        begin2DCalls.push_back({left, right, top, bottom});
    }
    std::vector<vec4> begin2DCalls;
};

class TestApp : public BaseApp {
public:
    TestApp();

    const char* getTitle() override { return "Test"; }
    bool init() override;
    void exit() override;
    bool prepareDevice() override;
    bool initDevice() override;
    void exitDevice() override;
    bool load() override;
    void unload() override;
    void beginFrame() override;
    void drawFrame() override;
    void endFrame() override;
    void resetCamera() override;
    void onClose() override;
    bool captureBackBuffer(Image& image) override;

    AppRenderer* testRenderer() { return static_cast<AppRenderer*>(renderer); }
    // The calls since the last take, cleared.
    std::vector<std::string> takeCalls();

    std::vector<std::string> calls;
    bool initResult = true, prepareResult = true, initDeviceResult = true, loadResult = true;
    // What the display reports, filled into the resolution list.
    std::vector<std::string> modes = {"640x480", "800x600", "1024x768", "1280x1024"};
    // captureBackBuffer gives this picture (RGB8, captureWidth x captureHeight)
    // or fails when it is empty.
    std::vector<unsigned char> capturePixels;
    int captureWidth = 0, captureHeight = 0;
    // Set by exitDevice; the shell takes it as the quit message.
    bool quitPosted = false;
    // False: the window's destruction posts no quit message (it went astray).
    bool destructionPostsQuit = true;
    int deviceLives = 0;
};

class ScriptedShell : public Shell {
public:
    explicit ScriptedShell(TestApp& owner) : app(owner) {}

    void requestRepaint() override { repaints++; }
    // Runs the next scripted step; past the end of the script the user closes
    // the window. A script that never lets the program end fails the test.
    bool pumpMessages() override;
    bool windowVisible() override { return hiddenPumps.count(pumps - 1) == 0; }
    void sleepMilliseconds(unsigned milliseconds) override;
    bool hasJoystick() override { return joystick; }
    void pollJoystick() override { polls.push_back(pumps - 1); }

    TestApp& app;
    std::vector<std::function<void()>> script;  // one step per pump
    std::set<int> hiddenPumps;                  // pumps after which the window shows nothing
    bool joystick = false;
    int pumps = 0, repaints = 0;
    std::vector<unsigned> sleeps;
    std::vector<int> polls;  // the pump before each poll
};

// Makes SDL's video use the offscreen driver for every test in the program
// (the clipboard and the cursor reach SDL).
extern const bool offscreenVideo;
