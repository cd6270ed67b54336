#include "app/base_app.h"

#include <cstring>

BaseApp::BaseApp() {
    std::memset(keys, 0, sizeof(keys));
    std::memset(joystickAxes, 0, sizeof(joystickAxes));
    std::memset(joystickButtons, 0, sizeof(joystickButtons));
    loadSettings();  // gives every field its default until the store is read
    config.readRegistry();
}

BaseApp::~BaseApp() { config.writeRegistry(); }

void BaseApp::loadSettings() {
    std::memset(keys, 0, sizeof(keys));
    std::memset(joystickAxes, 0, sizeof(joystickAxes));
    std::memset(joystickButtons, 0, sizeof(joystickButtons));
    quit = false;

    // In the table's order: fullscreen is known before the size is chosen.
    showFPS = config.getBool("ShowFPS", true);
    invertMouse = config.getBool("InvertMouse", false);
    mouseSensibility = config.getFloat("MouseSensibility", 0.003f);
    fullscreenWidth = config.getInt("FullscreenWidth", 640);
    fullscreenHeight = config.getInt("FullscreenHeight", 480);
    fullscreen = config.getBool("Fullscreen", false);
    if (fullscreen) {
        width = fullscreenWidth;
        height = fullscreenHeight;
    } else {
        width = config.getInt("WindowedWidth", 640);
        height = config.getInt("WindowedHeight", 480);
    }
    antiAliasSamples = config.getInt("AntiAliasSamples", 0);

    keyLeft = config.getInt("KeyLeft", 37);
    keyRight = config.getInt("KeyRight", 39);
    keyUp = config.getInt("KeyUp", 17);
    keyDown = config.getInt("KeyDown", 16);
    keyForward = config.getInt("KeyForward", 38);
    keyBackward = config.getInt("KeyBackward", 40);
    keyReset = config.getInt("KeyReset", 13);
    keyFPS = config.getInt("KeyFPS", 32);
    keyOptions = config.getInt("KeyOptions", 112);
    keyScreenshot = config.getInt("KeyScreenshot", 120);
    keyBenchmark = config.getInt("KeyBenchmark", 121);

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
