// BaseApp: construction and destruction, the run with its device lives and
// frame loop, one frame, the widget pass, the end of a device life, and the
// settings. Input and camera are in controls.cpp, the measuring tools in
// frame_rate.cpp, benchmark_log.cpp, screenshot.cpp and camera_export.cpp,
// the options dialog in options_dialog.cpp.

#include "app/base_app.h"

#include "app/shell.h"
#include "gui/check_box.h"
#include "gui/dialog.h"
#include "gui/drop_down_list.h"
#include "host/app_services.h"
#include "host/thread_affinity.h"
#include "host/virtual_keys.h"
#include "host/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const unsigned MINIMISED_SLEEP_MS = 100;
const DWORD_PTR FIRST_PROCESSOR = 1;
const int FAILURE_STATUS = 1;
const float DEFAULT_SENSITIVITY = 0.003f;

int windowSide(int side) { return std::min(std::max(side, BaseApp::MIN_WINDOW_SIDE), BaseApp::MAX_TARGET_SIDE); }

// A NaN takes the default; an infinity or a negative value the nearer end.
float sensitivity(float value) {
    if (std::isnan(value)) return DEFAULT_SENSITIVITY;
    return std::min(std::max(value, BaseApp::MIN_SENSITIVITY), BaseApp::MAX_SENSITIVITY);
}

}  // namespace

BaseApp::BaseApp() {
    std::memset(keys, 0, sizeof(keys));
    std::memset(joystickAxes, 0, sizeof(joystickAxes));
    std::memset(joystickButtons, 0, sizeof(joystickButtons));
    loadSettings();  // gives every field its default until the store is read
    config.readRegistry();
}

// Members go after the body: `config` (entries and key path) before the
// nodes of `widgets`. Neither the device nor the window is touched.
BaseApp::~BaseApp() {
    // Told once, at the end: a full disk or a read-only folder must not pass
    // for saved settings.
    if (!config.writeRegistry()) errorMessage("Couldn't save the settings");
    if (benchmarkFile != nullptr) {
        std::fclose(benchmarkFile);
        benchmarkFile = nullptr;
    }
    deleteWidgets(widgets);
}

// ---------------------------------------------------------------------------
// Run: start-up, device lives, frame loop

int BaseApp::run(Shell& shell) {
    time = 0;
    frameTime = 0;
    curTime = getPreciseTime();

    loadSettings();
    buildOptionsDialog();  // reads the settings just loaded
    SetThreadAffinityMask(GetCurrentThread(), FIRST_PROCESSOR);

    if (!init()) {
        exitStatus = FAILURE_STATUS;  // exit is not called: nothing was initialised
        return exitStatus;
    }
    resetCamera();

    for (;;) {
        if (!startDeviceLife()) return exitStatus;

        for (;;) {
            shell.requestRepaint();
            if (shell.pumpMessages()) break;
            // The device life can end inside the pump (Escape, close, Apply,
            // Alt+Enter, or a failed load before it); its window's
            // destruction has posted the quit message, and no frame may run
            // without a device even if that message went astray.
            if (!deviceLive) break;
            if (!shell.windowVisible()) {
                // The next frameTime covers the whole pause.
                shell.sleepMilliseconds(MINIMISED_SLEEP_MS);
                continue;
            }
            if (shell.hasJoystick()) shell.pollJoystick();

            advanceClock(getPreciseTime());
            runFrame();
        }

        // A quit message that no closeWindow posted (another part of the
        // process called PostQuitMessage) still ends the program, through
        // the normal end of its device life, never by starting a second
        // life over the live one.
        if (deviceLive) closeWindow(true);
        if (quit) {
            exit();
            return exitStatus;
        }
    }
}

bool BaseApp::startDeviceLife() {
    loadSettings();
    // Alt+Enter changes the mode behind the options dialog's back; the box
    // must show the mode this life runs in, or the next "Apply" would switch
    // back to the old one.
    if (fullscreenBox != nullptr) {
        fullscreenBox->checked = fullscreen;
        resolutionList->enabled = fullscreen;
    }
    if (!prepareDevice() || !initDevice()) {
        exitStatus = FAILURE_STATUS;
        exit();
        return false;
    }
    deviceLive = true;
    if (!load()) {
        // The device goes without unload; the frame loop then ends at its
        // first pump, and the quit path calls exit.
        exitStatus = FAILURE_STATUS;
        quit = true;
        exitDevice();
        deviceLive = false;
        cornerTexture = ID_NONE;
        checkTexture = ID_NONE;
    }
    return true;
}

void BaseApp::advanceClock(double now) {
    prevTime = curTime;
    curTime = now;
    frameTime = float(curTime - prevTime);
    time += frameTime;
}

void BaseApp::runFrame() {
    if (optionsDialog == nullptr || !optionsDialog->visible) updateControls();
    beginFrame();
    drawFrame();
    drawGUI();
    endFrame();
    benchmarkStep();
}

namespace {

// Forgets the application's reference to a sub-dialog the drawing pass
// deletes, so that no later toggle or click touches it.
class DialogReferences : public WidgetDeleteListener {
public:
    explicit DialogReferences(BaseApp& owner) : app(owner) {}
    void onWidgetDeleted(Widget* widget) override {
        if (widget == app.keysDialog) app.keysDialog = nullptr;
        if (widget == app.joystickDialog) app.joystickDialog = nullptr;
    }

private:
    BaseApp& app;
};

}  // namespace

void BaseApp::drawGUI() {
    renderer->begin2D(0, float(width), 0, float(height));
    DialogReferences references(*this);
    drawWidgets(widgets, renderer, defaultFont, linearClamp, blendSrcAlpha, noDepthTest, &references);
    if (showFPS) drawFrameRate();
}

void BaseApp::closeWindow(bool quitAfter) {
    // A second request in the same pump (Escape after a close, Alt+Enter
    // after Escape) finds the device gone: it must neither take it down again
    // nor turn a quit into a restart.
    if (!deviceLive) return;
    quit = quitAfter;
    onClose();
    unload();
    exitDevice();
    deviceLive = false;
    // The widgets make these again on the next device.
    cornerTexture = ID_NONE;
    checkTexture = ID_NONE;
}

// ---------------------------------------------------------------------------
// Slots with a behaviour of their own

void BaseApp::resetCamera() {
    camPos = vec3{0, 0, 0};
    wx = 0;
    wy = 0;
}

void BaseApp::onSize(int w, int h) {
    width = w;
    height = h;
    char title[256];
    std::snprintf(title, sizeof(title), "%s (%dx%d)", getTitle(), w, h);
    SetWindowTextA(hwnd, title);
    for (Dialog* dialog : {optionsDialog, keysDialog, joystickDialog})
        if (dialog != nullptr) dialog->keepInside(w, h);
    // An open list that would run off the bottom of the window opens above.
    for (DropDownList* list : {resolutionList, antiAliasList})
        if (list != nullptr) list->bottomLimit = float(h);
}

void BaseApp::onClose() {
    saveSettings();
    captureMouse(false);
}

// ---------------------------------------------------------------------------
// Settings

void BaseApp::loadSettings() {
    std::memset(keys, 0, sizeof(keys));
    std::memset(joystickAxes, 0, sizeof(joystickAxes));
    std::memset(joystickButtons, 0, sizeof(joystickButtons));
    screenshotKeyHeld = false;
    benchmarkKeyHeld = false;
    quit = false;

    // In the table's order: fullscreen is known before the size is chosen.
    showFPS = config.getBool("ShowFPS", true);
    invertMouse = config.getBool("InvertMouse", false);
    mouseSensibility = sensitivity(config.getFloat("MouseSensibility", DEFAULT_SENSITIVITY));
    fullscreenWidth = windowSide(config.getInt("FullscreenWidth", 640));
    fullscreenHeight = windowSide(config.getInt("FullscreenHeight", 480));
    fullscreen = config.getBool("Fullscreen", false);
    if (fullscreen) {
        width = fullscreenWidth;
        height = fullscreenHeight;
    } else {
        useWindowedMode();
    }
    antiAliasSamples = std::min(std::max(config.getInt("AntiAliasSamples", 0), 0), MAX_SAMPLE_COUNT);

    keyLeft = config.getInt("KeyLeft", VK_LEFT);
    keyRight = config.getInt("KeyRight", VK_RIGHT);
    keyUp = config.getInt("KeyUp", VK_CONTROL);
    keyDown = config.getInt("KeyDown", VK_SHIFT);
    keyForward = config.getInt("KeyForward", VK_UP);
    keyBackward = config.getInt("KeyBackward", VK_DOWN);
    keyReset = config.getInt("KeyReset", VK_RETURN);
    keyFPS = config.getInt("KeyFPS", VK_SPACE);
    keyOptions = config.getInt("KeyOptions", VK_F1);
    // Without a key for it the options dialog, and every setting in it, could
    // never be reached again: an unbound or impossible key falls back to F1.
    // Said the first time it is found: loadSettings runs at the start and at
    // every device life, and reads the same store each time.
    if (keyOptions <= 0 || keyOptions > 0xFFFF) {
        if (!optionsKeyFaultReported)
            std::fprintf(stderr, "%s: the options dialog had no key (KeyOptions %d); it opens with F1\n", getTitle(),
                         keyOptions);
        optionsKeyFaultReported = true;
        keyOptions = VK_F1;
    } else {
        optionsKeyFaultReported = false;
    }
    keyScreenshot = config.getInt("KeyScreenshot", VK_F9);
    keyBenchmark = config.getInt("KeyBenchmark", VK_F10);

    strafeXAxis = config.getInt("StrafeXAxis", 0);
    strafeYAxis = config.getInt("StrafeYAxis", 1);
    strafeZAxis = config.getInt("StrafeZAxis", 2);
    turnXAxis = config.getInt("TurnXAxis", 3);
    turnYAxis = config.getInt("TurnYAxis", 4);
    strafeXAxisInvert = config.getBool("StrafeXAxisInvert", false);
    strafeYAxisInvert = config.getBool("StrafeYAxisInvert", true);
    strafeZAxisInvert = config.getBool("StrafeZAxisInvert", true);
    turnXAxisInvert = config.getBool("TurnXAxisInvert", false);
    turnYAxisInvert = config.getBool("TurnYAxisInvert", true);
    optionsButton = config.getInt("OptionsButton", 7);
}

void BaseApp::useWindowedMode() {
    fullscreen = false;
    width = windowSide(config.getInt("WindowedWidth", 640));
    height = windowSide(config.getInt("WindowedHeight", 480));
    if (fullscreenBox != nullptr) {
        fullscreenBox->checked = false;
        resolutionList->enabled = false;
    }
}

void BaseApp::saveSettings() {
    config.setInt("ShowFPS", showFPS);
    config.setInt("InvertMouse", invertMouse);
    config.setFloat("MouseSensibility", mouseSensibility);
    config.setInt("Fullscreen", fullscreen);
    config.setInt("FullscreenWidth", fullscreenWidth);
    config.setInt("FullscreenHeight", fullscreenHeight);
    if (!fullscreen) {
        config.setInt("WindowedWidth", width);
        config.setInt("WindowedHeight", height);
    }
    config.setInt("AntiAliasSamples", antiAliasSamples);

    config.setInt("KeyLeft", keyLeft);
    config.setInt("KeyRight", keyRight);
    config.setInt("KeyUp", keyUp);
    config.setInt("KeyDown", keyDown);
    config.setInt("KeyForward", keyForward);
    config.setInt("KeyBackward", keyBackward);
    config.setInt("KeyReset", keyReset);
    config.setInt("KeyFPS", keyFPS);
    config.setInt("KeyOptions", keyOptions);
    config.setInt("KeyScreenshot", keyScreenshot);

    config.setInt("StrafeXAxis", strafeXAxis);
    config.setInt("StrafeYAxis", strafeYAxis);
    config.setInt("StrafeZAxis", strafeZAxis);
    config.setInt("TurnXAxis", turnXAxis);
    config.setInt("TurnYAxis", turnYAxis);
    config.setInt("StrafeXAxisInvert", strafeXAxisInvert);
    config.setInt("StrafeYAxisInvert", strafeYAxisInvert);
    config.setInt("StrafeZAxisInvert", strafeZAxisInvert);
    config.setInt("TurnXAxisInvert", turnXAxisInvert);
    config.setInt("TurnYAxisInvert", turnYAxisInvert);
    config.setInt("OptionsButton", optionsButton);
}
