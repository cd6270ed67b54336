#pragma once
// BaseApp: the application object every program of the framework derives
// from. It owns what does not depend on the graphics interface: key and
// joystick state, timing, camera, display values and the settings store.
//
// Settings: the constructor reads the registry into `config`; loadSettings
// copies the store into the fields at the start of every device life (clearing
// held keys, joystick state and `quit`), saveSettings copies the fields back
// before every device life ends, and the destructor writes the changed
// entries to the registry.

#include "app/config.h"
#include "math/vector.h"

#include <cstdint>

class BaseApp {
public:
    BaseApp();
    virtual ~BaseApp();
    BaseApp(const BaseApp&) = delete;
    BaseApp& operator=(const BaseApp&) = delete;

    void loadSettings();
    void saveSettings();

    // camera
    vec3 camPos = {0, 0, 0};
    float wx = 0, wy = 0;
    float speed = 1000;

    // timing
    float time = 0;
    float frameTime = 0;
    float curTime = 0, prevTime = 0;

    // keyboard
    bool keys[65536];

    // key bindings (virtual-key codes)
    int keyLeft, keyRight, keyUp, keyDown, keyForward, keyBackward;
    int keyReset, keyFPS, keyOptions, keyScreenshot, keyBenchmark;

    // joystick
    float joystickAxes[8];
    bool joystickButtons[32];

    // joystick bindings (axis index, negative = unbound)
    int strafeXAxis, strafeYAxis, strafeZAxis, turnXAxis, turnYAxis;
    bool strafeXAxisInvert, strafeYAxisInvert, strafeZAxisInvert, turnXAxisInvert, turnYAxisInvert;
    int optionsButton;

    // settings store; the options dialog and Alt+Enter write display values
    // here before a restart
    Config config;

    // display
    int width = 0, height = 0;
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
};
