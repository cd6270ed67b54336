#include "app/key_dialog.h"

#include "app/base_app.h"
#include "gui/dialog.h"
#include "gui/key_waiter_button.h"

namespace {

const float DIALOG_WIDTH = 480, DIALOG_HEIGHT = 410;
const vec4 DIALOG_COLOR = {0.2f, 0.3f, 1, 0.8f};

struct KeyButton {
    float x, y, width, height;
    const char* caption;
    int BaseApp::*binding;
};

const KeyButton KEY_BUTTONS[] = {
    {210, 60, 100, 40, "Left", &BaseApp::keyLeft},
    {340, 60, 100, 40, "Right", &BaseApp::keyRight},
    {260, 10, 130, 40, "Forward", &BaseApp::keyForward},
    {260, 110, 130, 40, "Backward", &BaseApp::keyBackward},
    {10, 30, 180, 40, "Up/Jump", &BaseApp::keyUp},
    {10, 90, 180, 40, "Down/Crouch", &BaseApp::keyDown},
    {10, 180, 190, 35, "Reset camera", &BaseApp::keyReset},
    {10, 220, 190, 35, "Toggle FPS", &BaseApp::keyFPS},
    {10, 260, 190, 35, "Options dialog", &BaseApp::keyOptions},
    {10, 300, 190, 35, "Screenshot", &BaseApp::keyScreenshot},
};

}  // namespace

Dialog* createKeyDialog(BaseApp& app) {
    Dialog* dialog = new Dialog((app.width - DIALOG_WIDTH) * 0.5f, (app.height - DIALOG_HEIGHT) * 0.5f, DIALOG_WIDTH,
                                DIALOG_HEIGHT, true, false);
    dialog->color = DIALOG_COLOR;
    unsigned tab = dialog->addTab("Keys");
    for (const KeyButton& b : KEY_BUTTONS)
        dialog->addWidget(tab, new KeyWaiterButton(b.x, b.y, b.width, b.height, b.caption, &(app.*b.binding)));
    return dialog;
}
