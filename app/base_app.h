#pragma once
// BaseApp: the application object every program of the framework derives
// from (D3D10App adds the device, the program's App the content). It owns
// what does not depend on the graphics interface: key and joystick state,
// timing, camera, display values, the settings store, the widget list and the
// options dialog, of whose widgets it is the listener.
//
// Order of a run (run(), driven by the window layer through Shell):
//   loadSettings, build the options dialog, pin the thread, init, resetCamera;
//   then each device life: loadSettings (clears held keys, joystick state and
//   `quit`), prepareDevice, initDevice, load, frames until the quit message;
//   closeWindow(false) ends a device life for a restart, closeWindow(true) or a
//   failed load ends the program, after which exit runs.
//   A frame: updateControls (unless the options dialog is shown), beginFrame,
//   drawFrame, drawGUI, endFrame, the benchmark step.
//
// Errors: init, prepareDevice, initDevice and load return false after telling
// the user (errorMessage); run() then ends through the normal shut-down path
// and returns a non-zero exit status (also kept in `exitStatus`).
//
// Settings: the constructor reads the registry into `config`; loadSettings
// copies the store into the fields, saveSettings (from onClose) copies them
// back; whoever changes display values for the next device life writes them
// into the store after closeWindow returns. The destructor writes the changed
// entries to the registry.
//
// Ownership: `widgets` owns its widgets (deleted by the destructor, or by
// drawGUI once marked dead); the renderer lives from initDevice to exitDevice.

#include "app/config.h"
#include "gui/widget.h"
#include "host/win_types.h"
#include "math/list.h"
#include "math/vector.h"
#include "renderer/renderer.h"

#include <cstdio>

class Image;
class Shell;
class Dialog;
class CheckBox;
class Slider;
class DropDownList;
class PushButton;

class BaseApp : public SliderListener, public CheckBoxListener, public DropDownListener, public PushButtonListener {
public:
    BaseApp();
    ~BaseApp() override;
    BaseApp(const BaseApp&) = delete;
    BaseApp& operator=(const BaseApp&) = delete;

    // Listener operations (the options dialog's widgets).
    void onSliderChanged(Slider* slider) override;

    // Lifecycle slots.
    virtual const char* getTitle() = 0;
    virtual bool init() { return true; }
    virtual void exit() {}
    virtual bool prepareDevice() = 0;
    virtual bool initDevice() = 0;
    virtual void exitDevice() = 0;
    virtual bool load() { return true; }
    virtual void unload() {}
    virtual void beginFrame() = 0;
    virtual void drawFrame() = 0;
    virtual void endFrame() = 0;

    // Camera and controls.
    virtual void resetCamera();
    // camPos += dir * (frameTime * speed)
    virtual void moveCamera(const vec3& dir);
    virtual void updateControls();

    // Input from the window layer; true when the event was consumed (the
    // window procedure ignores the result).
    virtual bool onMouseMove(int x, int y, int dx, int dy);
    virtual bool onMouseButton(int x, int y, MouseButton button, bool pressed);
    virtual bool onMouseWheel(int x, int y, int scroll);
    virtual bool onKey(unsigned int key, bool pressed);
    virtual bool onJoystickAxis(int axis, float value);
    virtual bool onJoystickButton(int button, bool pressed);
    // A file dropped on the window from the desktop (a path as the desktop
    // gives it); the framework itself opens nothing.
    virtual void onDropFile(const char* fileName) { (void)fileName; }
    // The action of a key the program acts on itself, outside the bindings
    // (F12 here; a derived program adds its own), or null: the key dialog
    // refuses to bind such a key, which would take it from that action.
    virtual const char* fixedKeyAction(unsigned int key) const;

    // Stores the client size and sets the window title "<title> (<w>x<h>)".
    virtual void onSize(int w, int h);
    // saveSettings, then releases the mouse.
    virtual void onClose();
    // Reads the current back buffer into image as FORMAT_RGB8.
    virtual bool captureBackBuffer(Image& image) = 0;

    void onCheckBoxClicked(CheckBox* checkBox) override;
    void onDropDownChanged(DropDownList* list) override;
    void onButtonClicked(PushButton* button) override;

    // Start-up from the clock on (the window layer has changed directory,
    // registered the window class, set hInstance and read the joystick),
    // every device life and the frame loop. Returns the exit status: 0 after a
    // normal quit, non-zero when init, a device step or load failed.
    int run(Shell& shell);

    void loadSettings();
    void saveSettings();
    // Windowed for this device life, at the saved windowed size; the options
    // dialog's box shows it. For a life that cannot be made fullscreen.
    void useWindowedMode();

    // The clock step of a frame at `now` seconds: frameTime is the time since
    // the last step, added to `time`.
    void advanceClock(double now);
    // One frame; called only by the frame loop.
    void runFrame();
    // The widget pass of a frame: deletes dead widgets, draws the visible
    // ones back to front, then the frame-rate counter.
    void drawGUI();
    // Ends the current device life; with quit the program ends afterwards,
    // otherwise the frame loop starts a new device life. Outside a device
    // life of run() (before it, or a second request in the same message
    // pump) it does nothing.
    void closeWindow(bool quit);

    void captureMouse(bool on);
    void setCursorToClient(int x, int y);

    // Builds the options dialog and its widgets and puts it at the front of
    // `widgets` (once per run, after loadSettings).
    void buildOptionsDialog();
    // Show or hide the options dialog and the key and joystick dialogs.
    void toggleOptions();

    // Screenshot to "<desktop>/ScreenshotNN.dds", the first free NN of 00..99.
    // A failure puts the reason in `failure` when given (at most
    // `failureSize` bytes with its terminating zero).
    bool saveScreenshot(char* failure = nullptr, size_t failureSize = 0);
    // Starts ("Benchmark.xls" truncated, header "Frames/s") or stops the log.
    void toggleBenchmark();
    // The camera as float-literal source text on the clipboard.
    void copyCameraToClipboard();

    // renderer: made by initDevice, deleted by exitDevice; null between lives
    Renderer* renderer = nullptr;

    // camera
    vec3 camPos = {0, 0, 0};
    float wx = 0, wy = 0;  // pitch and yaw, radians
    float speed = 1000;    // units per second

    // timing, seconds
    float time = 0;       // sum of all frame times
    float frameTime = 0;  // duration of the last frame

    // GUI defaults, made by initDevice in this order: linearClamp,
    // defaultFont, blendSrcAlpha, noDepthTest, noDepthWrite, cullNone,
    // cullBack, cullFront
    FontID defaultFont = ID_NONE;
    SamplerStateID linearClamp = ID_NONE;
    BlendStateID blendSrcAlpha = ID_NONE;
    DepthStateID noDepthTest = ID_NONE, noDepthWrite = ID_NONE;
    RasterizerStateID cullNone = ID_NONE, cullBack = ID_NONE, cullFront = ID_NONE;

    // clock, seconds from getPreciseTime: double, so that a frame's duration
    // keeps microseconds after days of running (a float of a day's seconds
    // steps by 7.8 ms)
    double curTime = 0, prevTime = 0;

    // window
    HINSTANCE hInstance = nullptr;
    HWND hwnd = nullptr;

    // GUI: front (first node) to back. keysDialog and joystickDialog are null
    // until first opened and again once the dialog they refer to is deleted.
    List<Widget*> widgets;
    Dialog* optionsDialog = nullptr;
    Dialog* keysDialog = nullptr;
    Dialog* joystickDialog = nullptr;
    CheckBox* invertMouseBox = nullptr;
    CheckBox* fullscreenBox = nullptr;
    Slider* sensitivitySlider = nullptr;
    DropDownList* resolutionList = nullptr;
    DropDownList* antiAliasList = nullptr;
    PushButton* applyButton = nullptr;
    PushButton* configureKeysButton = nullptr;
    PushButton* configureJoystickButton = nullptr;

    // keyboard: held flags by virtual-key code
    bool keys[65536];
    // The screenshot and benchmark keys act on their first press only: held,
    // the key repeats (a screenshot, or a full set's message, per repeat).
    // Not in `keys`, which never records them.
    bool screenshotKeyHeld = false, benchmarkKeyHeld = false;

    // key bindings (virtual-key codes)
    int keyLeft, keyRight, keyUp, keyDown, keyForward, keyBackward;
    int keyReset, keyFPS, keyOptions, keyScreenshot, keyBenchmark;

    // joystick: dead-zoned axis values, held buttons
    float joystickAxes[8];
    bool joystickButtons[32];

    // joystick bindings (axis index, negative = unbound)
    int strafeXAxis, strafeYAxis, strafeZAxis, turnXAxis, turnYAxis;
    bool strafeXAxisInvert, strafeYAxisInvert, strafeZAxisInvert, turnXAxisInvert, turnYAxisInvert;
    int optionsButton;

    // settings store; the options dialog and Alt+Enter write display values
    // here before a restart
    Config config;

    // The ranges loadSettings holds the settings to: they are typed by hand
    // into the settings file, and one out of range would fail every later
    // start or blank the picture. Window and fullscreen sides run up to the
    // largest render target the device makes (Direct3D 10: 8192), sample
    // counts up to the most a device offers; the sensitivity's range is the
    // options dialog slider's.
    static constexpr int MIN_WINDOW_SIDE = 64;
    static constexpr int MAX_TARGET_SIDE = 8192;
    static constexpr int MAX_SAMPLE_COUNT = 32;
    static constexpr float MIN_SENSITIVITY = 0.0005f, MAX_SENSITIVITY = 0.01f;

    // display
    int width = 0, height = 0;  // current client size
    int fullscreenWidth = 0, fullscreenHeight = 0;
    int depthBits = 24;
    int antiAliasSamples = 0;

    // flags
    bool fullscreen = false;
    bool mouseCaptured = false;
    bool quit = false;
    bool invertMouse = false;

    // mouse, radians per pixel
    float mouseSensibility = 0;

    // counters
    bool showFPS = false;
    FILE* benchmarkFile = nullptr;  // the open log, or null

    // 0, or non-zero once a start-up or loading step has failed
    int exitStatus = 0;

    // Measuring and mouse-look state; it lives as long as the object,
    // across restarts.
    float fpsTime = 0;  // frame-rate counter: time and frames since the shown value
    int fpsFrames = 0;
    int fpsShown = 0;
    float benchmarkTime = 0;  // benchmark: time and frames of the running interval
    int benchmarkFrames = 0;
    POINT savedCursorPos = {0, 0};   // where the cursor was when the mouse was captured
    bool skipNextMouseMove = false;  // mouse look drops every other move (the re-centring's)

private:
    // Between initDevice and the end of the device life (closeWindow, or a
    // failed load).
    bool deviceLive = false;
    // The stored options key was unusable when last read, and that was said.
    bool optionsKeyFaultReported = false;

    void drawFrameRate();
    void benchmarkStep();
    // Runs loadSettings, prepareDevice, initDevice and load; false when the
    // program must end (exit has been called where it is due).
    bool startDeviceLife();
};
