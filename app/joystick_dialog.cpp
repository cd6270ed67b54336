/*
 * Builds the dialog from a constant table: each row joins a button's place and caption to two
 * BaseApp members, and the loop turns these into addresses inside the given app. The buttons
 * therefore work on app's own fields, and app has to outlive the dialog.
 */
#include "app/joystick_dialog.h"

#include "app/base_app.h"
#include "gui/axis_waiter_button.h"
#include "gui/button_waiter_button.h"
#include "gui/dialog.h"

namespace {

const float DIALOG_WIDTH = 270, DIALOG_HEIGHT = 320;
const vec4 DIALOG_COLOR = {0.2f, 0.3f, 1, 0.8f};

struct AxisButton {
    float x, y, width;
    const char* caption;
    // Pointers to members name a field without an object, so the table can exist before there is a
    // BaseApp.
    int BaseApp::*axis;
    bool BaseApp::*invert;
};

const float AXIS_BUTTON_HEIGHT = 35;

const AxisButton AXIS_BUTTONS[] = {
    {10, 10, 220, "Left/Right", &BaseApp::strafeXAxis, &BaseApp::strafeXAxisInvert},
    {10, 50, 220, "Up/Down", &BaseApp::strafeYAxis, &BaseApp::strafeYAxisInvert},
    {10, 90, 220, "Forward/backward", &BaseApp::strafeZAxis, &BaseApp::strafeZAxisInvert},
    {10, 150, 105, "Pitch", &BaseApp::turnXAxis, &BaseApp::turnXAxisInvert},
    {125, 150, 105, "Yaw", &BaseApp::turnYAxis, &BaseApp::turnYAxisInvert},
};

}  // namespace

Dialog* createJoystickDialog(BaseApp& app) {
    // Centring: an 800 x 600 client area puts the corner at 265, 140; one narrower than the dialog
    // gives a negative x.
    Dialog* dialog = new Dialog((app.width - DIALOG_WIDTH) * 0.5f, (app.height - DIALOG_HEIGHT) * 0.5f, DIALOG_WIDTH,
                                DIALOG_HEIGHT, true, false);
    dialog->color = DIALOG_COLOR;
    unsigned tab = dialog->addTab("Joystick");
    for (const AxisButton& b : AXIS_BUTTONS)
        dialog->addWidget(tab, new AxisWaiterButton(b.x, b.y, b.width, AXIS_BUTTON_HEIGHT, b.caption, &(app.*b.axis),
                                                    &(app.*b.invert)));
    dialog->addWidget(tab, new ButtonWaiterButton(30, 220, 180, 35, "Options dialog", &app.optionsButton));
    return dialog;
}
