// BaseApp's input handlers, mouse capture and the free-flying camera.
//
// Every event is offered to the widgets first (gui/widget.h gives the
// routing), with these exceptions while the mouse is captured for mouse
// look: moves turn the camera, buttons and the wheel are ignored (false),
// keys skip the widgets. Joystick events reach the widgets in either state.
//
// Keys that act before the widgets see them: F12 copies the camera and goes
// on; the screenshot and benchmark keys act and stop there, so they are
// never recorded as held, except while a key binding button waits: then
// they are the button's like any other key. Every other key is recorded in
// `keys` whoever consumed it.

#include "app/base_app.h"

#include "gui/dialog.h"
#include "host/app_services.h"
#include "host/cursor.h"
#include "host/window.h"

#include <cmath>
#include <cstdio>

namespace {

const unsigned KEY_COUNT = 65536;
const int AXIS_COUNT = 8;
const int BUTTON_COUNT = 32;
const float DEAD_ZONE = 0.2f;
const float DEAD_ZONE_SCALE = 1.25f;  // maps 0.2 ... 1 onto 0 ... 1
const float TURN_RATE = 2;            // radians per second at full deflection

bool isKey(unsigned key, int binding) { return binding >= 0 && key == unsigned(binding); }

bool validAxis(int axis) { return axis >= 0 && axis < AXIS_COUNT; }

}  // namespace

// ---------------------------------------------------------------------------
// Mouse

void BaseApp::captureMouse(bool on) {
    if (on == mouseCaptured) return;
    if (on) {
        GetCursorPos(&savedCursorPos);
        setCursorToClient(width / 2, height / 2);
    } else {
        SetCursorPos(savedCursorPos.x, savedCursorPos.y);
    }
    ShowCursor(mouseCaptured);  // hide when capturing, show when releasing
    mouseCaptured = on;
}

void BaseApp::setCursorToClient(int x, int y) {
    POINT point = {x, y};
    // Without a window there is no client area to put the cursor in.
    if (ClientToScreen(hwnd, &point)) SetCursorPos(point.x, point.y);
}

bool BaseApp::onMouseMove(int x, int y, int /*dx*/, int /*dy*/) {
    if (mouseCaptured) {
        // Every re-centring below produces one move of its own; it is dropped.
        if (skipNextMouseMove) {
            skipNextMouseMove = false;
            return true;
        }
        skipNextMouseMove = true;
        float pitchSign = invertMouse ? 1.0f : -1.0f;
        wx += pitchSign * float(height / 2 - y) * mouseSensibility;
        wy += float(width / 2 - x) * mouseSensibility;
        setCursorToClient(width / 2, height / 2);
        return true;
    }
    return routeMouseMove(widgets, x, y);
}

bool BaseApp::onMouseButton(int x, int y, MouseButton button, bool pressed) {
    if (mouseCaptured) return false;
    bool targetFound = false;
    bool consumed = routeMouseButton(widgets, x, y, button, pressed, &targetFound);
    if (targetFound) return consumed;
    // A left click on empty space starts mouse look.
    if (button == MOUSE_LEFT && pressed) {
        captureMouse(true);
        return true;
    }
    return false;
}

bool BaseApp::onMouseWheel(int x, int y, int scroll) {
    if (mouseCaptured) return false;
    return routeMouseWheel(widgets, x, y, scroll);
}

// ---------------------------------------------------------------------------
// Keyboard

const char* BaseApp::fixedKeyAction(unsigned int key) const { return key == VK_F12 ? "Camera to clipboard" : nullptr; }

bool BaseApp::onKey(unsigned int key, bool pressed) {
    if (pressed) {
        if (key == VK_F12) copyCameraToClipboard();
        // A waiting binding button takes (or refuses) even these keys.
        bool bindingWait = !mouseCaptured && focusTargetWaitingForKey(widgets);
        if (!bindingWait && isKey(key, keyScreenshot)) {
            char failure[MAX_PATH + 128];
            if (!screenshotKeyHeld && !saveScreenshot(failure, sizeof failure)) {
                char message[sizeof failure + 32];
                std::snprintf(message, sizeof message, "Couldn't save screenshot: %s", failure);
                errorMessage(message);
            }
            screenshotKeyHeld = true;
            return true;
        }
        if (!bindingWait && isKey(key, keyBenchmark)) {
            if (!benchmarkKeyHeld) toggleBenchmark();
            benchmarkKeyHeld = true;
            return true;
        }
    } else {
        if (isKey(key, keyScreenshot)) screenshotKeyHeld = false;
        if (isKey(key, keyBenchmark)) benchmarkKeyHeld = false;
    }

    bool result = false;
    if (!mouseCaptured && routeKey(widgets, key, pressed)) {
        result = true;
    } else if (pressed) {
        result = true;
        if (key == VK_ESCAPE) {
            if (mouseCaptured && !fullscreen)
                captureMouse(false);
            else
                closeWindow(true);
        } else if (isKey(key, keyFPS)) {
            showFPS = !showFPS;
        } else if (isKey(key, keyReset)) {
            resetCamera();
        } else if (isKey(key, keyOptions)) {
            toggleOptions();
        } else {
            result = false;
        }
    }

    if (key < KEY_COUNT) keys[key] = pressed;
    return result;
}

// A hidden dialog that still captured would go on taking every key (a modal
// key dialog after its first click, a dialog around an open list): Enter
// would start an unseen wait and the next key would be bound behind the
// user's back. Hiding therefore also ends the capture.
static void hideDialog(Dialog* dialog) {
    if (dialog == nullptr) return;
    dialog->visible = false;
    dialog->capturing = false;
}

void BaseApp::toggleOptions() {
    if (optionsDialog == nullptr) return;
    if (optionsDialog->visible) {
        hideDialog(optionsDialog);
        hideDialog(keysDialog);
        hideDialog(joystickDialog);
    } else {
        captureMouse(false);
        optionsDialog->visible = true;
        if (keysDialog != nullptr) keysDialog->visible = true;
        if (joystickDialog != nullptr) joystickDialog->visible = true;
    }
}

// ---------------------------------------------------------------------------
// Joystick

bool BaseApp::onJoystickAxis(int axis, float value) {
    if (!validAxis(axis)) return false;
    bool result = routeJoystickAxis(widgets, axis, value);
    // Stored whatever the widgets answered.
    float deadZoned = 0;
    if (value >= DEAD_ZONE)
        deadZoned = (value - DEAD_ZONE) * DEAD_ZONE_SCALE;
    else if (value <= -DEAD_ZONE)
        deadZoned = (value + DEAD_ZONE) * DEAD_ZONE_SCALE;
    joystickAxes[axis] = deadZoned;
    return result;
}

bool BaseApp::onJoystickButton(int button, bool pressed) {
    if (button < 0 || button >= BUTTON_COUNT) return false;
    bool result = routeJoystickButton(widgets, button, pressed);
    if (!result && pressed && button == optionsButton) {
        toggleOptions();
        result = true;
    }
    joystickButtons[button] = pressed;
    return result;
}

// ---------------------------------------------------------------------------
// Camera

void BaseApp::moveCamera(const vec3& dir) { camPos += dir * (frameTime * speed); }

void BaseApp::updateControls() {
    // The rows of the view rotation; +x, +y, +z at wx = wy = 0.
    float cX = std::cos(wx), sX = std::sin(wx);
    float cY = std::cos(wy), sY = std::sin(wy);
    vec3 side = {cY, 0, sY};
    vec3 up = {-sX * sY, cX, sX * cY};
    vec3 forward = {-cX * sY, -sX, cX * cY};

    auto held = [this](int binding) { return binding >= 0 && unsigned(binding) < KEY_COUNT && keys[binding]; };

    // Keyboard: opposite keys cancel; any combination moves at `speed`.
    vec3 move = {0, 0, 0};
    if (held(keyLeft)) move += side * -1.0f;
    if (held(keyRight)) move += side;
    if (held(keyDown)) move += up * -1.0f;
    if (held(keyUp)) move += up;
    if (held(keyBackward)) move += forward * -1.0f;
    if (held(keyForward)) move += forward;
    if (squaredLength(move) > 0) moveCamera(normalize(move));

    // Joystick strafe: not normalised, so the deflection sets the speed.
    struct Strafe {
        int axis;
        bool invert;
        vec3 direction;
    };
    const Strafe strafes[] = {
        {strafeXAxis, strafeXAxisInvert, side},
        {strafeYAxis, strafeYAxisInvert, up},
        {strafeZAxis, strafeZAxisInvert, forward},
    };
    move = vec3{0, 0, 0};
    for (const Strafe& strafe : strafes) {
        if (!validAxis(strafe.axis)) continue;
        move += strafe.direction * ((strafe.invert ? -1.0f : 1.0f) * joystickAxes[strafe.axis]);
    }
    if (squaredLength(move) > 0) moveCamera(move);

    if (validAxis(turnXAxis)) wx += joystickAxes[turnXAxis] * frameTime * (turnXAxisInvert ? -TURN_RATE : TURN_RATE);
    if (validAxis(turnYAxis)) wy += joystickAxes[turnYAxis] * frameTime * (turnYAxisInvert ? -TURN_RATE : TURN_RATE);
}
