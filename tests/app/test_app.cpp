/*
 * Logs each device and lifecycle call by name and returns whatever result the test has set, so
 * that the order of calls and the handling of failures can be checked without a GPU. initDevice
 * creates the recording renderer and exitDevice deletes it, leaving quitPosted for the shell.
 * ScriptedShell runs one script step per pump and then reports and clears that flag.
 */
#include "tests/app/test_app.h"

#include "gui/drop_down_list.h"
#include "image/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

// Runs during static initialisation, before main, so the variable is set before any test can start
// SDL video. The 1 replaces a value already in the environment.
const bool offscreenVideo = setenv("SDL_VIDEODRIVER", "offscreen", 1) == 0;

TestApp::TestApp() {}

bool TestApp::init() {
    calls.push_back("init");
    return initResult;
}

void TestApp::exit() { calls.push_back("exit"); }

bool TestApp::prepareDevice() {
    calls.push_back("prepareDevice");
    renderer = nullptr;
    return prepareResult;
}

bool TestApp::initDevice() {
    calls.push_back("initDevice");
    // A failed start is logged but creates no renderer and does not count as a device life.
    if (!initDeviceResult) return false;
    deviceLives++;
    AppRenderer* recording = new AppRenderer();
    renderer = recording;
    linearClamp = 1;
    defaultFont = recording->addTestFont();
    blendSrcAlpha = 2;
    noDepthTest = 3;
    // As the device layer does: one item per mode, the fullscreen size
    // selected, the anti-aliasing list set from the samples in use.
    resolutionList->clearItems();
    for (const std::string& mode : modes) {
        int index = resolutionList->addItem(mode.c_str());
        int modeWidth = std::atoi(mode.c_str());
        // For "1024x768" the first atoi stops at the x and gives 1024, and this one starts after
        // it and gives 768. Every mode must contain an x, as strchr returns null otherwise.
        int modeHeight = std::atoi(std::strchr(mode.c_str(), 'x') + 1);
        if (modeWidth == fullscreenWidth && modeHeight == fullscreenHeight) resolutionList->selectItem(index);
    }
    // Integer division maps samples to list positions: 0, 2 and 4 select items 0, 1 and 2.
    antiAliasList->selectItem(antiAliasSamples / 2);
    return true;
}

void TestApp::exitDevice() {
    calls.push_back("exitDevice");
    delete renderer;
    renderer = nullptr;
    quitPosted = destructionPostsQuit;  // the window's destruction
}

bool TestApp::load() {
    calls.push_back("load");
    return loadResult;
}

void TestApp::unload() { calls.push_back("unload"); }
void TestApp::beginFrame() { calls.push_back("beginFrame"); }
void TestApp::drawFrame() { calls.push_back("drawFrame"); }
void TestApp::endFrame() { calls.push_back("endFrame"); }

void TestApp::resetCamera() {
    calls.push_back("resetCamera");
    BaseApp::resetCamera();
}

void TestApp::onClose() {
    calls.push_back("onClose");
    BaseApp::onClose();
}

bool TestApp::captureBackBuffer(Image& image) {
    if (capturePixels.empty()) return false;
    // create must yield room for capturePixels.size() bytes, so the vector has to match the
    // capture sizes.
    unsigned char* pixels = image.create(FORMAT_RGB8, captureWidth, captureHeight);
    if (pixels == nullptr) return false;
    std::memcpy(pixels, capturePixels.data(), capturePixels.size());
    return true;
}

std::vector<std::string> TestApp::takeCalls() {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
}

bool ScriptedShell::pumpMessages() {
    // A generous bound: every script here ends within a few dozen pumps.
    const int PUMP_LIMIT = 1000;
    // step is the zero-based number of this pump, and pumps - 1 names the same pump afterwards in
    // windowVisible and pollJoystick.
    int step = pumps++;
    if (step < int(script.size())) {
        script[step]();
    } else {
        if (step == PUMP_LIMIT) ADD_FAILURE() << "the program did not end";
        app.closeWindow(true);
    }
    // Read after the step has run, so a device life ended by that step is reported in this same
    // pump, and only once.
    bool quitMessage = app.quitPosted;
    app.quitPosted = false;
    return quitMessage;
}

void ScriptedShell::sleepMilliseconds(unsigned milliseconds) {
    sleeps.push_back(milliseconds);
    // The pause is real as well as recorded: 1500 ms becomes 1 s and 500000000 ns, keeping the
    // nanoseconds below one second as nanosleep requires.
    timespec pause = {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}
